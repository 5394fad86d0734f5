#!/usr/bin/env python3
"""Structural check of a page written by relquery-explain --html.

  check_html.py PAGE EXPECTED

The page must parse as strict XML (every element closed, every character
reference known), hold only text in its title, hold no script and fetch
nothing, carry a print style, and draw exactly the nodes EXPECTED lists, in
pre-order, each at its depth in the tree of nested lists and in its state.
Lines of EXPECTED:

  node DEPTH STATE TEXT   a node box: DEPTH 0 for the root, STATE one of
                          evaluated, failed, stopped, unevaluated; TEXT the node's
                          text as shown (the rest of the line, blanks kept)
  more DEPTH COUNT        a box that sums up COUNT nodes left undrawn
  failure MESSAGE         the failure section's heading; without this line
                          the page must have no failure section
  contains TEXT           the page's text holds TEXT somewhere

Where a node's text begins or ends with a blank, the page's style must keep
blanks in node texts (white-space: pre or pre-wrap).

Blank lines and lines starting with # are ignored. Standard library only.
"""

import re
import sys
import xml.etree.ElementTree as ET


def classes(element):
    return element.get("class", "").split()


def text_of(element):
    return "".join(element.itertext())


def keeps_blanks(style, selector):
    """Whether a rule of the style for SELECTOR keeps blanks as written."""
    for selectors, body in re.findall(r"([^{}]+)\{([^}]*)\}", style):
        if any(part.strip().endswith(selector) for part in selectors.split(",")) and \
                re.search(r"white-space:\s*(pre|pre-wrap|break-spaces)\s*(;|$)", body):
            return True
    return False


def fail(message):
    print(f"check_html: {message}")
    sys.exit(1)


def read_expected(path):
    boxes, failure, contains = [], None, []
    with open(path, encoding="utf-8") as handle:
        for raw in handle.read().split("\n"):
            if not raw.strip() or raw.startswith("#"):
                continue
            word, _, rest = raw.partition(" ")
            if word == "node":
                depth, state, text = rest.split(" ", 2)
                boxes.append(("node", int(depth), state, text))
            elif word == "more":
                depth, count = rest.split(" ")
                boxes.append(("more", int(depth), count, None))
            elif word == "failure":
                failure = rest
            elif word == "contains":
                contains.append(rest)
            else:
                fail(f"unknown line in the expectations: {raw!r}")
    return boxes, failure, contains


def main():
    if len(sys.argv) != 3:
        fail("usage: check_html.py PAGE EXPECTED")
    page_path, expected_path = sys.argv[1], sys.argv[2]
    boxes, failure, contains = read_expected(expected_path)
    with open(page_path, "rb") as handle:
        data = handle.read()
    try:
        root = ET.fromstring(data)
    except ET.ParseError as error:
        fail(f"the page is not well-formed: {error}")
    if root.tag != "html":
        fail(f"the root element is <{root.tag}>, not <html>")

    parents = {child: parent for parent in root.iter() for child in parent}
    for element in root.iter():
        if element.tag in ("script", "link", "iframe", "object", "embed", "img"):
            fail(f"the page holds a <{element.tag}> element")
        for name, value in element.attrib.items():
            if name in ("src", "href") or name.startswith("on"):
                fail(f"<{element.tag}> has the attribute {name}={value!r}")
    # A browser shows the title's content as it stands, tags and all.
    for title in root.iter("title"):
        if len(title):
            fail(f"the title holds the element <{title[0].tag}>, which would show as text")
    styles = [text_of(style) for style in root.iter("style")]
    if len(styles) != 1:
        fail(f"{len(styles)} style elements, expected one inline style")
    if "url(" in styles[0] or "@import" in styles[0]:
        fail("the style fetches something")
    if "@media print" not in styles[0]:
        fail("the style has no print rules")

    def depth_of(box):
        depth, element = -1, box
        while element in parents:
            element = parents[element]
            if element.tag == "li":
                depth += 1
        return depth

    drawn = []
    for element in root.iter("div"):
        if "node" not in classes(element):
            continue
        if "more" in classes(element):
            count = text_of(element).split(" ")[0]
            drawn.append(("more", depth_of(element), count, None))
            continue
        states = [state for state in ("evaluated", "failed", "stopped", "unevaluated") if state in classes(element)]
        if len(states) != 1:
            fail(f"a node box has the classes {classes(element)}")
        codes = [code for code in element.iter("code") if "text" in classes(code)]
        if len(codes) != 1:
            fail("a node box has no single text")
        drawn.append(("node", depth_of(element), states[0], text_of(codes[0])))
        if states[0] == "failed" and failure is not None and f"FAILED: {failure}" not in text_of(element):
            fail(f"the failing box does not say FAILED: {failure}")
    if drawn != boxes:
        lines = [f"  expected {expected!r}\n  drawn    {actual!r}"
                 for expected, actual in zip(boxes + [None] * len(drawn), drawn + [None] * len(boxes))
                 if expected != actual]
        fail("the boxes differ from the expected ones:\n" + "\n".join(lines[:10]))

    # A blank at either end of a node's text can be why it fails (` B` names
    # no table), so the page must show it rather than collapse it.
    edged = [box[3] for box in drawn if box[3] and box[3] != box[3].strip()]
    if edged and not keeps_blanks(styles[0], ".text"):
        fail(f"node texts {edged!r} begin or end with blanks, but the style of .text collapses them")

    sections = [section for section in root.iter("section") if "failure" in classes(section)]
    if failure is None and sections:
        fail("the page has a failure section, though the run succeeded")
    if failure is not None:
        if len(sections) != 1:
            fail(f"{len(sections)} failure sections, expected one")
        headings = [text_of(heading) for heading in sections[0].iter("h2")]
        if headings != [failure]:
            fail(f"the failure section's heading is {headings}, expected {failure!r}")
    page_text = text_of(root)
    for text in contains:
        if text not in page_text:
            fail(f"the page does not hold {text!r}")
    print(f"check_html: {len(drawn)} boxes as expected")


if __name__ == "__main__":
    main()
