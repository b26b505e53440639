#!/bin/sh
# Stands in for the browser under Wine: records the URL that ShellExecuteW opened.
printf '%s\n' "$1" >> "${QUELTO_TEST_BROWSER_LOG:-/tmp/quelto-wine-browser.log}"
