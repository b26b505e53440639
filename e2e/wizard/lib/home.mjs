// A home folder a test prepares and reads back, its files named by their
// path relative to it: the Linux runs' throwaway home (program.mjs) and the
// Windows user's profile in a Wine prefix (wine.mjs).
import fs from 'node:fs';
import path from 'node:path';

// Every entry below `root` that is not a folder (files, links, anything
// else), with its path relative to `root` in forward slashes; skip(rel) on
// an entry passes it over, and everything below it when it is a folder.
export function* walk(root, skip = () => false) {
  const visit = function* (dir) {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      const rel = path.relative(root, full).split(path.sep).join('/');
      if (skip(rel)) continue;
      if (entry.isDirectory()) yield* visit(full);
      else yield { rel, full, entry };
    }
  };
  yield* visit(root);
}

export class Home {
  constructor(root) {
    this.root = root;
  }

  file(rel) {
    return path.join(this.root, rel);
  }
  read(rel) {
    return fs.readFileSync(this.file(rel), 'utf8');
  }
  exists(rel) {
    return fs.existsSync(this.file(rel));
  }
  write(rel, text) {
    fs.mkdirSync(path.dirname(this.file(rel)), { recursive: true });
    fs.writeFileSync(this.file(rel), text);
  }
}
