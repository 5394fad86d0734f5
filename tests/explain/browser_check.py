#!/usr/bin/env python3
"""Renders a relquery-explain page in headless Chromium and checks the
screenshot: the page must not be blank, and the node boxes must be laid out
as a tree (as many boxes as the query has nodes, on several levels, some side
by side).

  browser_check.py --explain BIN --chromium BIN --input FILE --work DIR
                   --boxes N --levels L [--png COPY]

Standard library only: the PNG is decoded here.
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import zlib

# The fill and border colours of an evaluated node's box in the page's style.
BOX_FILL = (0xE3, 0xEE, 0xFC)
BOX_BORDER = (0x4A, 0x78, 0xB5)
MIN_BOX_PIXELS = 400


def fail(message):
    print(f"browser_check: {message}")
    sys.exit(1)


def decode_png(data):
    """Width, height and rows of (r, g, b) tuples of an 8-bit RGB or RGBA PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("the screenshot is not a PNG")
    position, idat, header = 8, [], None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        position += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        fail(f"unexpected PNG format: depth {depth}, colour type {colour}, interlace {interlace}")
    channels = 3 if colour == 2 else 4
    stride = width * channels
    raw = zlib.decompress(b"".join(idat))
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                estimate = left + up - corner
                pa, pb, pc = abs(estimate - left), abs(estimate - up), abs(estimate - corner)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[x] = (line[x] + predictor) & 0xFF
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, channels)])
        previous = line
    return width, height, rows


def components(width, height, rows, colour):
    """Bounding boxes and sizes of the 4-connected regions of one colour."""
    seen = [[False] * width for _ in range(height)]
    found = []
    for y in range(height):
        for x in range(width):
            if seen[y][x] or rows[y][x] != colour:
                continue
            stack, size = [(x, y)], 0
            seen[y][x] = True
            left, top, right, bottom = x, y, x, y
            while stack:
                px, py = stack.pop()
                size += 1
                left, right, top, bottom = min(left, px), max(right, px), min(top, py), max(bottom, py)
                for nx, ny in ((px + 1, py), (px - 1, py), (px, py + 1), (px, py - 1)):
                    if 0 <= nx < width and 0 <= ny < height and not seen[ny][nx] and rows[ny][nx] == colour:
                        seen[ny][nx] = True
                        stack.append((nx, ny))
            found.append((size, left, top, right, bottom))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--explain", required=True)
    parser.add_argument("--chromium", required=True)
    parser.add_argument("--input", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--boxes", type=int, required=True)
    parser.add_argument("--levels", type=int, required=True)
    parser.add_argument("--png")
    options = parser.parse_args()

    shutil.rmtree(options.work, ignore_errors=True)
    os.makedirs(options.work)
    page = os.path.join(options.work, "page.html")
    shot = os.path.join(options.work, "page.png")
    run = subprocess.run([options.explain, "--html", page, options.input],
                         stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    if run.returncode != 0:
        fail(f"relquery-explain exited with {run.returncode}: {run.stderr!r}")

    command = [options.chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
               "--no-first-run", "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--hide-scrollbars", "--force-device-scale-factor=1",
               "--user-data-dir=" + os.path.join(options.work, "profile"),
               "--window-size=1100,1100", "--screenshot=" + shot, "file://" + os.path.abspath(page)]
    browser = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=180)
    if browser.returncode != 0 or not os.path.exists(shot):
        fail(f"chromium exited with {browser.returncode} and no screenshot:\n"
             + browser.stderr.decode(errors="replace")[-2000:])
    with open(shot, "rb") as handle:
        width, height, rows = decode_png(handle.read())

    colours = {}
    for row in rows[::4]:
        for pixel in row[::4]:
            colours[pixel] = colours.get(pixel, 0) + 1
    white = colours.get((255, 255, 255), 0)
    if len(colours) < 8 or white > 0.98 * sum(colours.values()):
        fail(f"the screenshot looks blank: {len(colours)} colours, {white} white samples")
    if not any(pixel == BOX_BORDER for row in rows for pixel in row):
        fail("no box border colour anywhere")

    boxes = [box for box in components(width, height, rows, BOX_FILL) if box[0] >= MIN_BOX_PIXELS]
    if len(boxes) != options.boxes:
        fail(f"{len(boxes)} node boxes drawn, expected {options.boxes}: {boxes}")
    # Levels: boxes whose vertical extents overlap stand on one level.
    levels = []
    for _, left, top, right, bottom in sorted(boxes, key=lambda box: box[2]):
        if levels and top <= levels[-1][1]:
            levels[-1] = (levels[-1][0] + [(left, right)], max(levels[-1][1], bottom))
        else:
            levels.append(([(left, right)], bottom))
    if len(levels) != options.levels:
        fail(f"the boxes stand on {len(levels)} levels, expected {options.levels}")
    for spans, _ in levels:
        spans.sort()
        if any(first[1] >= second[0] for first, second in zip(spans, spans[1:])):
            fail(f"boxes on one level overlap: {spans}")
    if options.png:
        shutil.copyfile(shot, options.png)
    print(f"browser_check: {len(boxes)} boxes on {len(levels)} levels in a {width}x{height} screenshot")


if __name__ == "__main__":
    main()
