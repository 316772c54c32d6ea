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
cp "$top"/build-web/*.wasm "$top"/build-web/*.mjs "$top"/build-web/*.json "$top"/build-web/xterm.js "$site"
cp -r "$top"/build-web/source "$site"
cp web/*.mjs "$site"
node web/make-pages.mjs "$site" web "$top" "$top/build-web/web/node_modules"
# The browser has no environment: the pages get StrykerJS's mutant from a script of their own.
if [ -n "$__STRYKER_ACTIVE_MUTANT__" ]; then
  sed -i "0,/<head>/s|<head>|<head><script>globalThis.__stryker__ = { activeMutant: '$__STRYKER_ACTIVE_MUTANT__' };</script>|" \
    "$site/index.html" "$site/figures-demo.html"
fi
mkdir "$site/tests"
cp tests/web/*.mjs "$site/tests"
node --test tests/web/keys-test.mjs >/dev/null
"$top"/build-dev/tests/demo/run_test --gtest_filter="$(cat "$top"/tests/demo/run_cases_under_node.txt)" \
  node "$site/figures-demo.mjs" >/dev/null
"$top"/build-dev/tests/demo/uncaught_failure_test node "$site/figures-demo-without-memory.mjs" \
  >/dev/null
"$top"/build-dev/tests/console/posix_streams_test node "$site/figures-demo.mjs" >/dev/null
"$top"/build-dev/tests/demo/key_wait_test \
  --gtest_filter="$(cat "$top"/tests/demo/key_wait_cases_under_node.txt)" \
  "$(command -v node)" "$site/figures-demo.mjs" >/dev/null
cd "$site/tests"
FIGURES_DEMO_WEB=$site node --test --test-reporter=tap page-test.mjs >/dev/null
