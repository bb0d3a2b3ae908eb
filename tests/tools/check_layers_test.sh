#!/usr/bin/env bash
# The layer checker on a small tree: clean includes pass, an include pointing up fails and is named.
set -euo pipefail
checker=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{platform/db,components/data,base,stock,shell,tests/stock}
echo '#include "platform/db/Connection.h"' >"$tree/components/data/Grid.cpp"
echo '#include "base/Function.h"' >"$tree/stock/Bill.cpp"
echo '#include "shell/FrmMain.h"' >"$tree/tests/stock/AnyTest.cpp"
echo '#include <QString>' >"$tree/shell/Main.cpp"
"$checker" "$tree" || { echo "a clean tree was refused"; exit 1; }

printf '// comment\n  #include "stock/Bill.h"\n' >"$tree/base/Function.cpp"
if out=$("$checker" "$tree" 2>&1); then echo "an upward include passed"; exit 1; fi
grep -q 'base/Function.cpp:2: base includes stock' <<<"$out" || { echo "unexpected: $out"; exit 1; }
echo ok
