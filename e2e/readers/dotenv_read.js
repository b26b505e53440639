// Reads .env texts as Gemini CLI does (dotenv.parse of the file read as
// UTF-8): one request per line on stdin, {"b64": file bytes}, one answer per
// line on stdout, {"vars": [[name, value], ...]} in the order dotenv keeps.
'use strict';
const dotenv = require('dotenv');
const readline = require('readline');

const rl = readline.createInterface({ input: process.stdin, terminal: false });
rl.on('line', (line) => {
  const text = Buffer.from(JSON.parse(line).b64, 'base64').toString('utf-8');
  process.stdout.write(JSON.stringify({ vars: Object.entries(dotenv.parse(text)) }) + '\n');
});
