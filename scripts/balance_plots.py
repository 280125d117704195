#!/usr/bin/env python3
"""Plots of a balance table (the JSON of `ravelio balance --json FILE`), written as PNGs:

  finish_row.png   finish row (mean) and loss rate by level, one line per model
  economy.png      the strong player's earnings by source and purse against the next price, by level
  upgrades.png     upgrade levels bought by level, per upgrade (strong player)
  duration.png     seconds per level, one line per model

Usage: balance_plots.py TABLE.json OUT_DIR [--model strong]
"""
import argparse
import json
import os
from collections import defaultdict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def by_model(rows):
    models = defaultdict(list)
    for r in rows:
        models[r["model"]].append(r)
    for rs in models.values():
        rs.sort(key=lambda r: r["level"])
    return models


def shown(models):
    """Every model but the thirteen held lanes, which are drawn as one band."""
    return {m: rs for m, rs in models.items() if not m.startswith("lane")}


def lane_band(models, key):
    lanes = [rs for m, rs in models.items() if m.startswith("lane") and "/" not in m]
    if not lanes:
        return None
    levels = sorted({r["level"] for rs in lanes for r in rs})
    lo, hi = [], []
    for level in levels:
        values = [key(r) for rs in lanes for r in rs if r["level"] == level]
        lo.append(min(values))
        hi.append(max(values))
    return levels, lo, hi


def finish_row(models, out):
    fig, (top, bottom) = plt.subplots(2, 1, figsize=(9, 7), sharex=True)
    for name, rs in shown(models).items():
        levels = [r["level"] for r in rs]
        top.plot(levels, [r["finishRow"]["mean"] for r in rs], marker=".", label=name)
        bottom.plot(levels, [100 * r["lossRate"] for r in rs], marker=".", label=name)
    band = lane_band(models, lambda r: r["finishRow"]["mean"])
    if band:
        top.fill_between(band[0], band[1], band[2], color="grey", alpha=0.25, label="lanes held (range)")
    band = lane_band(models, lambda r: 100 * r["lossRate"])
    if band:
        bottom.fill_between(band[0], band[1], band[2], color="grey", alpha=0.25, label="lanes held (range)")
    top.set_ylabel("finish row (mean)")
    top.set_title("Finish row and loss rate by level")
    bottom.set_ylabel("attempts lost (%)")
    bottom.set_xlabel("level")
    top.legend(fontsize=7, ncol=3)
    top.grid(alpha=0.3)
    bottom.grid(alpha=0.3)
    fig.tight_layout()
    fig.savefig(os.path.join(out, "finish_row.png"), dpi=80)
    plt.close(fig)


def economy(models, model, out):
    rs = models.get(model, [])
    if not rs:
        return
    levels = [r["level"] for r in rs]
    fig, (top, bottom) = plt.subplots(2, 1, figsize=(9, 7), sharex=True)
    bottom_of = [0] * len(rs)
    for source in ("capsules", "finishPay", "pickups", "wheel"):
        values = [r["earnings"][source] for r in rs]
        top.bar(levels, values, bottom=bottom_of, label=source)
        bottom_of = [a + b for a, b in zip(bottom_of, values)]
    top.set_ylabel("earnings per attempt")
    top.set_title(f"Earnings by source ({model})")
    top.legend(fontsize=8)
    bottom.plot(levels, [r["purse"] for r in rs], marker=".", label="purse at the start")
    bottom.plot(levels, [r["nextPrice"] for r in rs], marker=".", label="price of the next upgrade")
    bottom.set_yscale("symlog", linthresh=100)
    bottom.set_ylabel("money")
    bottom.set_xlabel("level")
    bottom.set_title("Purse against the next price")
    bottom.legend(fontsize=8)
    for ax in (top, bottom):
        ax.grid(alpha=0.3)
    fig.tight_layout()
    fig.savefig(os.path.join(out, "economy.png"), dpi=80)
    plt.close(fig)


def upgrades(models, names, out):
    fig, ax = plt.subplots(figsize=(9, 4))
    for name, rs in models.items():
        if name.startswith("lane") or "/nobuy" in name:
            continue
        levels = [r["level"] for r in rs]
        for i, upgrade in enumerate(names):
            ax.plot(levels, [r["upgradeLevels"][i] if i < len(r["upgradeLevels"]) else 0 for r in rs],
                    marker=".", label=f"{name}: {upgrade}")
    ax.set_xlabel("level")
    ax.set_ylabel("levels bought (mean)")
    ax.set_title("Upgrade levels by level")
    ax.legend(fontsize=7, ncol=2)
    ax.grid(alpha=0.3)
    fig.tight_layout()
    fig.savefig(os.path.join(out, "upgrades.png"), dpi=80)
    plt.close(fig)


def duration(models, out):
    fig, ax = plt.subplots(figsize=(9, 4))
    for name, rs in shown(models).items():
        ax.plot([r["level"] for r in rs], [r["seconds"] for r in rs], marker=".", label=name)
    ax.axhspan(20, 45, color="green", alpha=0.08, label="20 to 45 s")
    ax.set_xlabel("level")
    ax.set_ylabel("seconds (mean)")
    ax.set_title("Duration by level")
    ax.legend(fontsize=7, ncol=3)
    ax.grid(alpha=0.3)
    fig.tight_layout()
    fig.savefig(os.path.join(out, "duration.png"), dpi=80)
    plt.close(fig)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("table")
    parser.add_argument("out")
    parser.add_argument("--model", default="strong", help="the model of the economy plot")
    args = parser.parse_args()
    with open(args.table, encoding="utf-8") as f:
        table = json.load(f)
    os.makedirs(args.out, exist_ok=True)
    models = by_model(table["rows"])
    finish_row(models, args.out)
    economy(models, args.model, args.out)
    upgrades(models, table.get("upgrades", []), args.out)
    duration(models, args.out)
    for name in ("finish_row", "economy", "upgrades", "duration"):
        print(os.path.join(args.out, name + ".png"))


if __name__ == "__main__":
    main()
