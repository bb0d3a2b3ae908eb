#!/usr/bin/env bash
# The layer checker on a small tree: clean includes pass; an include pointing up, and logic
# including a window header, fail and are named.
set -euo pipefail
checker=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{platform/db,platform/windows,components/data,base,forms,stock/windows,shell,tests/stock}
echo '#include "platform/db/Connection.h"' >"$tree/components/data/Grid.cpp"
echo '#include "base/Function.h"' >"$tree/stock/Bill.cpp"
printf '#include "stock/Bill.h"\n#include "forms/MDIBase.h"\n' >"$tree/stock/windows/FrmBill.cpp"
echo '#include "platform/windows/DialogRunner.h"' >"$tree/forms/FrmBase.cpp"
echo '#include "shell/FrmMain.h"' >"$tree/tests/stock/AnyTest.cpp"
echo '#include <QString>' >"$tree/shell/Main.cpp"
"$checker" "$tree" || { echo "a clean tree was refused"; exit 1; }

refused() {  # file, its text, the message expected
    printf "$2" >"$tree/$1"
    if out=$("$checker" "$tree" 2>&1); then echo "passed: $1"; exit 1; fi
    grep -q "$3" <<<"$out" || { echo "unexpected: $out"; exit 1; }
    rm "$tree/$1"
}
refused base/Function.cpp '// comment\n  #include "stock/Bill.h"\n' 'base/Function.cpp:2: base includes stock'
refused stock/Poster.cpp '#include "stock/windows/FrmBill.h"\n' \
    'stock/Poster.cpp:1: logic includes a window header'
refused base/Print.cpp '#include "components/data/Grid.h"\n' 'base/Print.cpp:1: logic includes'
refused platform/db/Box.cpp '#include "platform/windows/DialogRunner.h"\n' \
    'platform/db/Box.cpp:1: logic includes'
echo ok
