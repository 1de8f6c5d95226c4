#!/usr/bin/env bash
# The browser build (dist/vantorix-web, scripts/web.sh) in Debian's headless
# Chromium, driven by puppeteer-core (page_test.mjs). Skips where the page
# was not built or the browser is missing.
# Usage: page_test.sh PAGE_FOLDER SCREENSHOT_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
page=$1
shots=$2
for tool in node npm chromium; do
  command -v "$tool" >/dev/null || { echo "$tool missing (scripts/packages.sh web)"; exit 77; }
done
[[ -f "$page/index.html" && -f "$page/vantorix.wasm" ]] || {
  echo "no page in $page (scripts/web.sh makes it)"
  exit 77
}

# puppeteer-core at the version of package-lock.json, installed once into a
# folder of its own outside the tree; it drives the system's Chromium, so
# it downloads no browser of its own.
lock_key=$(sha256sum "$here/package-lock.json" | cut -c1-12)
modules="${XDG_CACHE_HOME:-$HOME/.cache}/vantorix-web/node-$lock_key"
if [[ ! -f "$modules/done" ]]; then
  rm -rf "$modules"
  mkdir -p "$modules"
  cp "$here/package.json" "$here/package-lock.json" "$modules/"
  (cd "$modules" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  touch "$modules/done"
fi

rm -rf "$shots"
VANTORIX_NODE_MODULES="$modules/node_modules" CHROMIUM=$(command -v chromium) \
  node "$here/page_test.mjs" "$page" "$shots"
