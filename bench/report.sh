#!/usr/bin/env bash
# Builds the benchmarks in release mode, makes the 1,000,000-invoice database if it is
# missing, runs every benchmark and prints one table: figure, baseline, ratio, target.
#   bench/report.sh [database folder]   (default: build-bench/seed-1m)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
data="${1:-$build/seed-1m}"
"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLMART_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
if [ ! -f "$data/quillmart.db" ]; then
  mkdir -p "$data"
  "$build/quillmart_seed" "$data" --invoices 1000000 --products 5000
fi
export QUILLMART_BENCH_DB="$data" QT_QPA_PLATFORM=offscreen
# The shop-server figures: a server given in QUILLMART_BENCH_PG_URI (its copy of the shop is
# kept for later runs), or a private cluster for this run (the shop copied into it first).
if [ -z "${QUILLMART_BENCH_PG_URI:-}" ]; then
  source "$root/scripts/postgres_server.sh"
  QUILLMART_PG_FSYNC=on pg_start
  trap pg_stop EXIT
  export QUILLMART_BENCH_PG_URI="$QUILLMART_TEST_PG_URI"
fi
out=$(mktemp -d)
for b in invoices billing reports products printing server_load; do
  "$build/bench/${b}_bench" --benchmark_format=json --benchmark_out="$out/$b.json" --benchmark_out_format=json >/dev/null
done
python3 "$root/bench/program_memory.py" "$build/quillmart" "$data" > "$out/memory.json.txt"
python3 - "$out" <<'PY'
import json, os, sys
out = sys.argv[1]
runs = {}
for name in os.listdir(out):
    if not name.endswith(".json"):
        continue
    for b in json.load(open(os.path.join(out, name)))["benchmarks"]:
        runs[b["name"]] = b
def ms(name):
    b = runs[name]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["real_time"] * scale
def find(prefix):
    return next(k for k in runs if k.startswith(prefix))
rows = []
ratio = runs[find("BM_InvoiceLoadRatio")]
rows.append(("Load 1M invoices into the state", "bare C API", f'{ratio["typed_over_bare"]:.2f} x', "<= 1.3 x"))
rows.append(("Invoice list held", "", f'{ratio["resident_bytes_per_invoice"]:.0f} B/invoice', "<= 200 B"))
sale, bare = ms(find("BM_CreateInvoice/")), ms(find("BM_CreateInvoiceBare"))
rows.append(("Five-line sale (createInvoice)", f"{bare:.2f} ms bare", f"{sale:.2f} ms = {sale / bare:.2f} x", "<= 1.5 x"))
server_sale = ms(find("BM_CreateInvoiceServer"))
rows.append(("Five-line sale on the shop server", f"{sale:.2f} ms on the file", f"{server_sale:.2f} ms = {server_sale / sale:.2f} x", "(no target)"))
rows.append(("A sale at one counter heard at another", "through the server", f'{ms(find("BM_SaleHeardAtAnotherCounter")):.2f} ms', "< 1000 ms"))
rows.append(("A sale at one counter on another's Dashboard", f'{ms(find("BM_SaleHeardAtAnotherCounter")):.2f} ms to the notice', f'{ms(find("BM_SaleOnAnotherCountersDashboard")):.2f} ms', "< 1000 ms"))
fleet = runs[find("BM_TwentyCountersOnTheServer")]
rows.append(("20 counters on the server, a sale a second each", f'{fleet["sales_per_second"]:.0f} sales/s, p50 {fleet["p50_ms"]:.0f} ms',
             f'p99 {fleet["p99_ms"]:.0f} ms', "p99 < 50 ms"))
flat = runs[find("BM_TwentyCountersFlatOut")]
rows.append(("20 counters on the server, flat out", f'p50 {flat["p50_ms"]:.0f} ms, p99 {flat["p99_ms"]:.0f} ms',
             f'{flat["sales_per_second"]:.0f} sales/s', "(capacity)"))
rows.append(("Billing search keystroke, 50,000 products", "", f'{ms("BM_BillingSearchKeystroke"):.1f} ms', "< 16 ms"))
rows.append(("Scale code scanned to its line, 50,000 products", "", f'{ms("BM_ScaleCodeScan"):.1f} ms', "< 16 ms"))
rows.append(("Customer name keystroke, 80 lines", "", f'{ms("BM_CustomerKeystroke"):.2f} ms', "< 2 ms"))
rows.append(("Scan to the line in the order, 50,000 products", "13 digits + Enter", f'{ms("BM_ScanToLine"):.2f} ms', "< 16 ms"))
refresh = runs[find("BM_RefreshAgainstBare")]
rows.append(("Reports refresh", f'{refresh["bare_ms"]:.0f} ms bare', f'{refresh["typed_over_bare"]:.2f} x', "<= 1.3 x"))
server_refresh = runs[find("BM_RefreshServer")]
rows.append(("Reports refresh on the shop server", f'{server_refresh["file_ms"]:.0f} ms on the file',
             f'{server_refresh["server_ms"]:.0f} ms = {server_refresh["server_over_file"]:.2f} x', "<= 1.3 x"))
gstr1 = runs[find("BM_GstReturnMonth")]
for each in (gstr1, runs[find("BM_GstReturn45kMonth")]):
    rows.append((f'GSTR-1 export, {each["invoices"]:.0f}-invoice month', f'{each["bare_ms"]:.0f} ms bare',
                 f'{each["export_ms"]:.0f} ms = {each["typed_over_bare"]:.2f} x', "< 1000 ms"))
rows.append(("UI stall during a refresh", "5 ms heartbeat", f'{runs[find("BM_RefreshUiStall")]["longest_gap_ms"]:.0f} ms', "<= 50 ms"))
rows.append(("History search keystroke", "", f'{ms("BM_HistoryFilter/0"):.1f} ms', "<= 16 ms"))
rows.append(("A recorded sale on Dashboard, Reports and Invoices", "UI thread", f'{ms(find("BM_LiveSale")):.1f} ms', "< 50 ms"))
start = runs[find("BM_StartToFirstFigures")]
rows.append(("Start to the day's figures", "", f'{start["first_figures_ms"]:.0f} ms', "<= 300 ms"))
rows.append(("Start to the whole history", "", f'{start["whole_list_ms"]:.0f} ms', ""))
rows.append(("UI stall while the history loads at start", "5 ms heartbeat", f'{start["longest_gap_ms"]:.0f} ms', "<= 50 ms"))
memory = json.load(open(os.path.join(out, "memory.json.txt")))
rows.append((f'Program resident memory, {memory["invoices"]:,} invoices', f'{memory["empty_bytes"] / 2**20:.0f} MB empty',
             f'+{memory["extra_bytes"] / 2**20:.0f} MB = {memory["bytes_per_invoice"]:.0f} B/invoice', "<= +150 MB"))
rows.append(("History month change", "", f'{ms("BM_HistoryFilter/1"):.1f} ms', "< 50 ms"))
rows.append(("Dashboard render", "", f'{ms("BM_PageRender/0"):.1f} ms', "< 16 ms"))
rows.append(("Reports page render, one day", "", f'{ms("BM_PageRender/1"):.1f} ms', "< 16 ms"))
rows.append(("Reports page render, all time", "", f'{ms("BM_PageRender/2"):.1f} ms', "< 16 ms"))
rows.append(("Stock search keystroke, 50,000 products", "", f'{ms("BM_SearchKeystroke"):.2f} ms', ""))
rows.append(("Catalogue load, 50,000 products", "", f'{ms("BM_LoadCatalogue"):.0f} ms', ""))
# One row per document and length, with its time per line, so a layout that is not linear shows.
def document(name):
    kind, lines = name[3:].rsplit("/", 1)
    kind = "checkout A4" if kind == "CheckoutInvoice" else "reprint " + kind[len("Reprint<k"):-1]
    return kind, int(lines)
for name in sorted((k for k in runs if k.startswith(("BM_CheckoutInvoice/", "BM_Reprint<"))), key=document):
    kind, lines = document(name)
    rows.append((f"PDF {kind}, {lines} lines", "", f"{ms(name):.2f} ms ({ms(name) * 1000 / lines:.0f} us/line)",
                 "few ms, linear"))
widths = [max(len(r[i]) for r in rows + [("figure", "baseline", "measured", "target")]) for i in range(4)]
line = lambda r: " | ".join(c.ljust(w) for c, w in zip(r, widths))
print(line(("figure", "baseline", "measured", "target")))
print("-+-".join("-" * w for w in widths))
for r in rows:
    print(line(r))
PY
rm -rf "$out"
