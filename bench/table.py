"""Prints the table of bench/run from the benchmarks' JSON output and the memory figure."""

import json
import pathlib
import sys

results = pathlib.Path(sys.argv[1])


def load(name):
    return json.loads((results / f"{name}.json").read_text())["benchmarks"]


ui = load("veltrano_ui_bench")
runner = load("veltrano_runner_bench")
render = load("veltrano_render_bench")
preview = load("veltrano_preview_bench")
batch = load("veltrano_batch_bench")
fit = load("veltrano_fit_bench")
probe = load("veltrano_probe_bench")

UNIT_TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def median(benchmarks, run_name):
    for b in benchmarks:
        if b.get("run_name") == run_name and b.get("aggregate_name") == "median":
            return b
    raise SystemExit(f"no median for {run_name}")


def median_ms(run_name):
    b = median(ui, run_name)
    return b["real_time"] * UNIT_TO_MS[b["time_unit"]]


def fmt_ms(ms):
    return f"{ms * 1000:.0f} us" if ms < 1 else f"{ms:.2f} ms"


rows = []


def row(figure, shown, target, holds):
    rows.append((figure, shown, target, "yes" if holds else "NO"))


# The handlers run to completion inside the setting call; the rows with the repaint are what
# the user sees, held to a few milliseconds so that a step fits well inside a frame at 60 Hz
# and a glide tick inside its timer's 10 ms.
steps = [
    ("Band slider step", "BM_BandSliderStep", 0.5, 3.0),
    ("Bandwidth slider step (32 rebuilds)", "BM_BandWidthStep", 3.0, 4.0),
    ("Glide tick from full scale (32 bands)", "BM_GlideTick", 3.0, 5.0),
]
for label, name, target, painted_target in steps:
    for arg, window in (("0", "EQ window hidden"), ("1", "EQ window shown")):
        ms = median_ms(f"{name}/{arg}")
        row(f"{label}, handlers, {window}", fmt_ms(ms), f"< {fmt_ms(target)}", ms < target)
    for arg, window in (("0", "EQ window hidden"), ("1", "EQ window shown")):
        ms = median_ms(f"{name}Painted/{arg}")
        row(f"{label} + repaint, {window}", fmt_ms(ms), f"< {fmt_ms(painted_target)}",
            ms < painted_target)
# The live drag: real mouse moves over 30 steps, each with its handlers and its repaint.
for arg, window in (("0", "EQ window hidden"), ("1", "EQ window shown")):
    ms = median_ms(f"BM_BandWidthDragStep/{arg}/iterations:30")
    row(f"Bandwidth slider dragged by the mouse, per step + repaint, {window}", fmt_ms(ms),
        "< 4.00 ms", ms < 4.0)

# A preset click loads into the equalizer model as one intent and the window shows it once;
# the figure counts its EQ string rebuilds too.
for arg, window in (("0", "EQ window hidden"), ("1", "EQ window shown")):
    b = median(ui, f"BM_PresetClickPainted/{arg}")
    ms = b["real_time"] * UNIT_TO_MS[b["time_unit"]]
    row(f"Preset click + repaint ({b['rebuilds']:.0f} rebuilds), {window}", fmt_ms(ms),
        "< 3.00 ms", ms < 3.0)

ms = median_ms("BM_StartUp")
row("Start-up: AppMain to the painted window", fmt_ms(ms), "< 150 ms", ms < 150)

memory_mb = int((results / "memory_kb").read_text()) / 1024
row("Peak resident memory, started and idle", f"{memory_mb:.1f} MB", "< 80 MB",
    memory_mb < 80)

overhead = next(b for b in render if b["name"].startswith("BM_RenderOverhead"))
if "error_message" in overhead:
    raise SystemExit(f"render overhead: {overhead['error_message']}")
ratio = overhead["ratio"]
row(f"Render of 60 s: program / ffmpeg directly ({overhead['program_s']:.2f} s / "
    f"{overhead['ffmpeg_s']:.2f} s)", f"{ratio:.3f}", "<= 1.03", ratio <= 1.03)
rows.append(("  ffmpeg's processor time, program / directly",
             f"{overhead['ffmpeg_cpu_ratio']:.3f}", "-", "-"))
rows.append(("  the program's own processor time per render",
             f"{overhead['own_cpu_s'] * 1000:.0f} ms", "-", "-"))

speedup = next(b for b in batch if b["name"].startswith("BM_BatchSpeedUp"))
if "error_message" in speedup:
    raise SystemExit(f"batch speed-up: {speedup['error_message']}")
processors = int(speedup["processors"])
target = 0.6 * min(processors, 8)
row(f"Batch of 32 x 60 s: --jobs 1 / --jobs {processors} ({speedup['one_at_a_time_s']:.2f} s / "
    f"{speedup['all_at_once_s']:.2f} s), {processors} processors", f"{speedup['ratio']:.2f}",
    f">= {target:.1f}", speedup["ratio"] >= target)


def probe_figure(name):
    b = next(b for b in probe if b["name"].startswith(name))
    if "error_message" in b:
        raise SystemExit(f"{name}: {b['error_message']}")
    return b


# The command line's probe of a source, in-process against a run of ffprobe; the first probe of
# a process loads FFmpeg's libraries.
probed = probe_figure("BM_ProbeInProcessAgainstFfprobe")
rows.append((f"Probe of a 30 s WAV: in-process / ffprobe ({fmt_ms(probed['in_process_ms'])} / "
             f"{fmt_ms(probed['ffprobe_ms'])})",
             f"{probed['in_process_ms'] / probed['ffprobe_ms']:.3f}", "-", "-"))
rows.append(("  the first in-process probe, which loads FFmpeg's libraries",
             fmt_ms(probed["first_in_process_ms"]), "-", "-"))
direct = probe_figure("BM_BatchAgainstXargs")
processors = int(direct["processors"])
row(f"Batch of 64 x 30 s, --jobs {processors}: program / xargs -P {processors} ffmpeg "
    f"({direct['program_s']:.2f} s / {direct['xargs_s']:.2f} s)", f"{direct['ratio']:.3f}",
    "<= 1.05", direct["ratio"] <= 1.05)

rate = median(runner, "BM_RunnerReads64MiB/real_time")["MB/s"]
row("Runner reading a child writing 64 MiB", f"{rate:.0f} MB/s", ">= 100 MB/s", rate >= 100)
floor = median(runner, "BM_PlainReadLoop64MiB/real_time")["MB/s"]
rows.append(("  plain read loop of 256 bytes (the system's floor)", f"{floor:.0f} MB/s", "-", "-"))


def preview_figure(name):
    b = next(b for b in preview if b["name"].startswith(name))
    if "error_message" in b:
        raise SystemExit(f"{name}: {b['error_message']}")
    return b


ack = preview_figure("BM_LiveChangeToAcknowledgement")
row("Live preview: band key press to the command sent (the window's part)",
    fmt_ms(ack["sent_median_ms"]), "< 5 ms", ack["sent_median_ms"] < 5)
row("Live preview: band key press to ffplay's acknowledgement", fmt_ms(ack["median_ms"]),
    "< 5 ms", ack["median_ms"] < 5)
rows.append(("  ffplay reads commands once per audio callback (2048 samples, 46 ms)", "-", "-", "-"))
heard = preview_figure("BM_LiveKeyPressToHeardSound")
row("Live preview: band key press to the changed sound handed to SDL (real ffplay)",
    fmt_ms(heard["median_ms"]), "< 120 ms", heard["median_ms"] < 120)
cpu = preview_figure("BM_PlayerCpuWithTheChain")
row("ffplay's processor time, the preview's line / no filter", f"{cpu['ratio']:.2f}",
    "<= 1.5", cpu["ratio"] <= 1.5)
rows.append(("  the same line with ffplay's own filter threads / no filter",
             f"{cpu['threaded_ratio']:.2f}", "-", "-"))
rows.append(("  ffplay with no filter, share of one core", f"{cpu['plain_cpu_percent']:.1f} %",
             "-", "-"))

# The fit of the bands to each kept headphone correction: how close it comes (the goal: RMS at
# most 0.5 dB, largest at most 1.5 dB from 20 Hz to 16 kHz), and the time a fit takes.
for name, label in (("open_back", "open-back GraphicEQ"), ("closed_back", "closed-back GraphicEQ"),
                    ("iem", "in-ear GraphicEQ"), ("planar", "planar GraphicEQ"),
                    ("over_ear", "over-ear ParametricEQ"), ("earbud", "earbud FixedBandEQ")):
    b = median(fit, f"BM_FitCurve/{name}")
    ms = b["real_time"] * UNIT_TO_MS[b["time_unit"]]
    holds = b["rms_db"] <= 0.5 and b["largest_db"] <= 1.5 and ms < 500
    row(f"Fit, {label}: RMS / largest error (time per fit)",
        f"{b['rms_db']:.2f} / {b['largest_db']:.2f} dB ({fmt_ms(ms)})",
        "<= 0.5 / 1.5 dB (< 500 ms)", holds)

headers = ("Figure", "Median", "Target", "Holds")
widths = [max(len(str(r[i])) for r in rows + [headers]) for i in range(4)]
line = "| " + " | ".join(h.ljust(w) for h, w in zip(headers, widths)) + " |"
print(line)
print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
for r in rows:
    print("| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |")
