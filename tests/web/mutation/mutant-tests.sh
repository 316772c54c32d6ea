#!/bin/sh
# The tests that judge one mutant, run by StrykerJS in its copy of web/ and tests/web/ (the
# current folder): the copy's scripts beside the built modules, then the table of key events, the
# whole runs against the Node entry and the page in Chromium, each only if those before it pass.
# Usage: mutant-tests.sh TOP, the clone's top with its web and dev builds.
set -e
top=$1
site=$(mktemp -d)
trap 'rm -rf "$site"' EXIT
cp "$top"/build-web/*.* "$site"
cp -r "$top"/build-web/source "$site"
cp web/*.mjs web/index.html web/page.css "$site"
# The browser has no environment: the page gets StrykerJS's mutant from a script of its own.
if [ -n "$__STRYKER_ACTIVE_MUTANT__" ]; then
  sed -i "s|<head>|<head><script>globalThis.__stryker__ = { activeMutant: '$__STRYKER_ACTIVE_MUTANT__' };</script>|" \
    "$site/index.html"
fi
node --test tests/web/keys-test.mjs >/dev/null
"$top"/build-dev/tests/demo/run_test node "$site/figures-demo.mjs" >/dev/null
"$top"/build-dev/tests/demo/uncaught_failure_test node "$site/figures-demo-without-memory.mjs" \
  >/dev/null
"$top"/build-dev/tests/console/posix_streams_test node "$site/figures-demo.mjs" >/dev/null
"$top"/build-dev/tests/demo/key_wait_test \
  --gtest_filter="$(cat "$top"/tests/demo/key_wait_cases_under_node.txt)" \
  "$(command -v node)" "$site/figures-demo.mjs" >/dev/null
cd "$top"/build-web/web/tests
FIGURES_DEMO_WEB=$site node --test --test-reporter=tap page-test.mjs >/dev/null
