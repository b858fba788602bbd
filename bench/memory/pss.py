"""Proportional set size of process trees, from /proc (Linux)."""
import os


def children(pid):
    """Every descendant of `pid`, found through each process's parent id."""
    parents = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # The command name is in parentheses and may hold spaces; the fields after it are plain.
        fields = stat[stat.rfind(")") + 2:].split()
        parents.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        for c in parents.get(p, []):
            found.append(c)
            todo.append(c)
    return found


def name(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return "?"


def pss_kib(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def tree(pid):
    """[(name, pid, PSS KiB)] of `pid` and its descendants that hold memory (launchers such as bwrap hold
    next to none and are left out)."""
    rows = [(name(p), p, pss_kib(p)) for p in [pid] + children(pid)]
    return [r for r in rows if r[2] > 1024]
