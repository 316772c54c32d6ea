#!/bin/sh
# The tests that judge one mutant, run by StrykerJS in its copy of web/ and tests/web/ (the
# current folder): the copy's scripts beside the built modules, its pages written by its own
# make-pages.mjs, then the table of key events, the whole runs against the Node entry and the page
# in Chromium, each only if those before it pass.
# Usage: mutant-tests.sh TOP, TOP the clone's top with its web and dev builds.
set -e
top=$1
# Below the build's npm install, so that the copied tests find their browser drivers.
site=$(mktemp -d "$top/build-web/web/mutant.XXXXXX")
trap 'rm -rf "$site"' EXIT
cp "$top"/build-web/*.wasm "$top"/build-web/*.mjs "$top"/build-web/*.json "$top"/build-web/xterm.js \
  "$top"/build-web/figures-demo-override.txt "$site"
cp web/*.mjs "$site"
xargs node web/make-pages.mjs "$site" web "$top" "$top/build-web/web/node_modules" \
  <"$top/build-web/web/lesson-files.txt"
# The browser has no environment: the pages get StrykerJS's mutant from a script of their own.
if [ -n "$__STRYKER_ACTIVE_MUTANT__" ]; then
  sed -i "0,/<head>/s|<head>|<head><script>globalThis.__stryker__ = { activeMutant: '$__STRYKER_ACTIVE_MUTANT__' };</script>|" \
    "$site/index.html" "$site/figures-demo.html"
fi
mkdir "$site/tests"
cp tests/web/*.mjs "$site/tests"
node --test tests/web/keys-test.mjs >/dev/null
"$top"/scripts/end-to-end-tests node "$site/figures-demo.mjs" >/dev/null
cd "$site/tests"
FIGURES_DEMO_WEB=$site FIGURES_DEMO_SOURCE=$top node --test --test-reporter=tap page-test.mjs >/dev/null
