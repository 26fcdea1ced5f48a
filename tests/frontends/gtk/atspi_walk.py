#!/usr/bin/python3
"""Prints what a screen reader reads of one process's windows, through
AT-SPI: a line per accessible object, depth first, as tab-separated fields

  depth  role  name  states  value  description  labelled-by  label-for

states: s showing, f focusable, F focused, v visible; value: the current
value of an object with one (AtkValue), else empty; the relations give the
names of their targets, '|' between them. Tabs and line ends in a text are
written \\t and \\n.

  atspi_walk.py PID
"""

import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

STATES = (
    (Atspi.StateType.SHOWING, "s"),
    (Atspi.StateType.FOCUSABLE, "f"),
    (Atspi.StateType.FOCUSED, "F"),
    (Atspi.StateType.VISIBLE, "v"),
)


def text(value):
    return (value or "").replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def related(node, kind):
    names = []
    for relation in node.get_relation_set() or []:
        if relation.get_relation_type() == kind:
            for i in range(relation.get_n_targets()):
                names.append(text(relation.get_target(i).get_name()))
    return "|".join(names)


def walk(node, depth, out):
    states = node.get_state_set()
    flags = "".join(letter for state, letter in STATES if states.contains(state))
    has_value = "Value" in (node.get_interfaces() or [])
    current = "%g" % Atspi.Value.get_current_value(node) if has_value else ""
    out.append("\t".join([
        str(depth), node.get_role_name(), text(node.get_name()), flags, current,
        text(node.get_description()), related(node, Atspi.RelationType.LABELLED_BY),
        related(node, Atspi.RelationType.LABEL_FOR)]))
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, depth + 1, out)


def main():
    pid = int(sys.argv[1])
    desktop = Atspi.get_desktop(0)
    out = []
    for i in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(i)
        if application is not None and application.get_process_id() == pid:
            walk(application, 0, out)
    if not out:
        print("atspi_walk: no application of process %d on the accessibility bus" % pid,
              file=sys.stderr)
        return 1
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
