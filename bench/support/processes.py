"""What the Python benchmarks read of their processes: a process's tree and
the CPU its members used, from /proc."""
import os

TICKS = os.sysconf("SC_CLK_TCK")


def children_of():
    parents = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            parents[int(entry)] = int(fields[1])
        except OSError:
            continue
    return parents


def tree(root):
    """`root` and every process below it."""
    parents = children_of()
    members = {root}
    changed = True
    while changed:
        changed = False
        for pid, parent in parents.items():
            if parent in members and pid not in members:
                members.add(pid)
                changed = True
    return members


def cpu_ticks(pids):
    """User and system time of `pids`, in clock ticks (TICKS a second)."""
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            continue
    return total
