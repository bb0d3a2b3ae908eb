#!/usr/bin/env python3
"""Writes a goods list of N rows and 16 columns as UTF-8 text, for LibreOffice to make the
large .xlsx the import's reading is measured on:

    bench/gen/goods_csv.py 300000 > goods300k.csv
    soffice --headless --infilter="CSV:44,34,76,1" --convert-to xlsx goods300k.csv
"""
import sys

rows = int(sys.argv[1])
names = ["苹果", "铅笔", "螺丝", "中国结", "笔记本", "茶叶", "毛巾", "电池"]
units = ["个", "支", "盒", "斤", "箱"]
out = sys.stdout
out.write("编码,名称,规格,型号,单位,类别,产地,条码,进价,售价,批发价,最低价,库存上限,库存下限,备注,启用\n")
for r in range(1, rows + 1):
    price = 1 + (r % 100) / 10
    out.write(
        f"G{r:07d},{names[r % len(names)]}{r},{r % 50}x{r % 30}mm,M-{r % 997},"
        f"{units[r % len(units)]},类{r % 40},产地{r % 25},69{r:011d},"
        f"{price:.2f},{price * 1.3:.2f},{price * 1.2:.2f},{price * 1.1:.2f},"
        f"{100 + r % 900},{r % 10},备注{r % 13},{'是' if r % 7 else '否'}\n"
    )
