#!/usr/bin/env python3
"""Load test of the datagram road, side by side with a standard SNMP trap daemon.

Runs zolyab4 in a temporary folder with DEVICES registered devices of 8
outlets (every outlet shown and CSV-logged, capture off, monitoring started
at launch), offers the simulator's blast (zolsim --blast, 456-byte
datagrams round robin over the devices) at a ladder of rates, and counts the
processed datagrams by their CSV lines (8 per datagram). Then runs the same
ladder against snmptrapd (Debian package snmptrapd) logging every trap to a
file, fed pre-encoded SNMPv2c traps of the same size, counted by the log's
lines. Everything goes to 127.0.0.1 only; every rung is bounded in time.

Prints, per rung, the offered rate, what was sent and processed, and the
CPU time per datagram; then each program's lossless rate (the highest rung
without a lost datagram; a rung that lost datagrams is run again, up to
--tries times, so a burst of another program on a shared machine does not
cut a figure short; the highest rung with every lower rung lossless too is
printed beside it) and the ratio of the lossless rates.

Both programs write into the same temporary folder, made where TMPDIR
points (the system's temporary folder otherwise), and the file system it
lies on is printed with the figures: the console's eight appends a datagram
go into eight files, and what an append costs depends on the file system
(TMPDIR=/dev/shm puts both programs' files in memory).

Usage: road_load.py [--program build/src/qt/zolyab4] [--zolsim build/tools/zolsim/zolsim]
                    [--ladder 2000,5000,...] [--duration 2] [--tries 2] [--devices 999]
"""
import argparse
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime


def file_system(path):
    """The type of the file system path lies on, from the longest mount point above it."""
    path = os.path.realpath(path)
    best, kind = "", "unknown"
    try:
        with open("/proc/self/mounts") as f:
            for line in f:
                fields = line.split()
                if len(fields) < 3:
                    continue
                point = fields[1].replace("\\040", " ")
                inside = path == point or path.startswith(point.rstrip("/") + "/")
                if inside and len(point) >= len(best):
                    best, kind = point, fields[2]
    except OSError:
        pass
    return kind


def sjis(text):
    return text.encode("cp932")


def write_run_folder(folder, program, port, devices):
    shutil.copy(program, os.path.join(folder, "zolyab4"))
    ini = "[START]\r\nAUTO=1\r\n[SYSTEM]\r\nPORT=%d\r\nLTIME=10\r\nSDATA=0\r\n[SYSLOG]\r\nSAVE=1\r\nMODE=1\r\n" % port
    with open(os.path.join(folder, "zolyab4.Ini"), "wb") as f:
        f.write(sjis(ini))
    lines = []
    for k in range(1, devices + 1):
        mac = "02:5A:3C:00:%02X:%02X" % (k >> 8, k & 0xFF)
        lines += [mac, "20", "", "8,4", "", "127.0.0.1", "11111111", "11111111", "00111122",
                  "Rack%d" % k, "P1,P2,PING3,PING4,PING5,PING6,T7,T8,", "G001 グループ1", "", "", "",
                  "00000000 00000000", "", "0009 0009 0009 0009 0009 0009 0009 0009 ", "", ""]
    with open(os.path.join(folder, "zolyab4.dat"), "wb") as f:
        f.write(sjis("".join(l + "\r\n" for l in lines)))
    with open(os.path.join(folder, "zolyab4.lst"), "wb") as f:
        f.write(sjis("G001 グループ1\r\nG000 未登録グループ\r\n"))


def csv_lines(folder):
    n = 0
    for name in os.listdir(folder):
        if name.startswith("d") and name.endswith(".csv"):
            with open(os.path.join(folder, name), "rb") as f:
                n += f.read().count(b"\n")
    return n


def settle(count, timeout=30.0):
    """Waits until count() stops growing for a second; returns its value."""
    last, since, end = count(), time.time(), time.time() + timeout
    while time.time() < end:
        time.sleep(0.25)
        now = count()
        if now != last:
            last, since = now, time.time()
        elif time.time() - since >= 1.0:
            break
    return last


def blast(zolsim, port, devices, rate, duration):
    out = subprocess.run([zolsim, "--blast", "--devices", str(devices), "--rate", "%.4f" % (rate / devices),
                          "--duration", str(duration), "--port", str(port)],
                         capture_output=True, text=True, timeout=duration + 30)
    out = out.stdout + out.stderr
    for line in out.splitlines():
        if " sent " in line:
            return int(line.split(" sent ")[1].split()[0])
    raise RuntimeError("zolsim printed no report:\n" + out)


def ber_len(n):
    if n < 0x80:
        return bytes([n])
    b = n.to_bytes((n.bit_length() + 7) // 8, "big")
    return bytes([0x80 | len(b)]) + b


def tlv(tag, body):
    return bytes([tag]) + ber_len(len(body)) + body


def ber_int(v):
    return tlv(0x02, v.to_bytes(max(1, (v.bit_length() + 8) // 8), "big", signed=True))


def ber_oid(text):
    parts = [int(p) for p in text.split(".")]
    body = bytes([40 * parts[0] + parts[1]])
    for p in parts[2:]:
        chunk = [p & 0x7F]
        p >>= 7
        while p:
            chunk.append(0x80 | (p & 0x7F))
            p >>= 7
        body += bytes(reversed(chunk))
    return tlv(0x06, body)


def trap(request_id, size):
    """An SNMPv2c trap of about size bytes: sysUpTime, snmpTrapOID and one string."""
    def pdu(pad):
        binds = tlv(0x30, tlv(0x30, ber_oid("1.3.6.1.2.1.1.3.0") + tlv(0x43, (12345).to_bytes(2, "big"))) +
                    tlv(0x30, ber_oid("1.3.6.1.6.3.1.1.4.1.0") + ber_oid("1.3.6.1.4.1.8072.2.3.0.1")) +
                    tlv(0x30, ber_oid("1.3.6.1.4.1.8072.2.3.2.1") + tlv(0x04, b"x" * pad)))
        body = ber_int(request_id) + ber_int(0) + ber_int(0) + binds
        return tlv(0x30, ber_int(1) + tlv(0x04, b"public") + tlv(0xA7, body))
    pad = size
    while len(pdu(pad)) > size and pad > 0:
        pad -= 1
    return pdu(pad)


def send_paced(port, datagrams, rate, duration):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    start, sent = time.time(), 0
    total = int(rate * duration)
    while sent < total:
        due = int((time.time() - start) * rate) + 1
        while sent < min(due, total):
            try:
                s.sendto(datagrams[sent % len(datagrams)], ("127.0.0.1", port))
            except OSError:
                pass
            sent += 1
        time.sleep(0.0005)
    s.close()
    return sent


def run_ladder(name, pid, offer, count, per_datagram, ladder, tries):
    print(f"\n{name}")
    print(f"{'offered/s':>10} {'sent':>8} {'processed':>10} {'lost':>6} {'CPU/datagram':>14}")
    best, unbroken, still = 0, 0, True
    for rate in ladder:
        # A rung that lost datagrams is tried again: on a shared machine a
        # single loss may be another program's doing. Both programs get the
        # same tries.
        for attempt in range(max(tries, 1)):
            # Each rung starts with the page cache written back, so neither
            # program pays for the other's (or an earlier rung's) dirty files.
            os.sync()
            time.sleep(1)
            before, cpu0 = count(), cpu_seconds(pid)
            t0 = time.time()
            sent = offer(rate)
            elapsed = time.time() - t0
            processed = (settle(count) - before) // per_datagram
            cpu = cpu_seconds(pid) - cpu0
            lost = sent - processed
            print(f"{rate:>10} {sent:>8} {processed:>10} {lost:>6} {1e6 * cpu / max(processed, 1):>11.1f} us")
            if lost <= 0:
                break
        if lost <= 0:
            best = sent / elapsed if elapsed > 0 else rate
            if still:
                unbroken = best
        else:
            still = False
    print(f"{name}: lossless up to about {best:.0f} datagrams/s "
          f"(every rung up to {unbroken:.0f}/s without loss)")
    return best


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--program", default=os.path.join(ROOT, "build/src/qt/zolyab4"))
    ap.add_argument("--zolsim", default=os.path.join(ROOT, "build/tools/zolsim/zolsim"))
    # Up to where the trap daemon loses datagrams on this kind of machine, so
    # neither figure is capped by the ladder.
    ap.add_argument("--ladder", default="2000,5000,10000,20000,30000,40000,50000,60000,70000,80000,90000,100000")
    ap.add_argument("--duration", type=int, default=2)
    ap.add_argument("--tries", type=int, default=2, help="runs of a rung that lost datagrams")
    ap.add_argument("--devices", type=int, default=999)
    ap.add_argument("--port", type=int, default=15071)
    ap.add_argument("--snmp-port", type=int, default=16162)
    args = ap.parse_args()
    ladder = [int(r) for r in args.ladder.split(",")]
    if max(ladder) * args.duration > 200000:
        sys.exit("road_load: at most 200000 datagrams per rung")
    snmptrapd = shutil.which("snmptrapd") or "/usr/sbin/snmptrapd"
    if not os.path.exists(snmptrapd):
        sys.exit("road_load: snmptrapd missing (scripts/setup installs it)")

    results = {}
    with tempfile.TemporaryDirectory(prefix="road_load") as folder:
        files_on = f"files in {folder} ({file_system(folder)})"
        print(files_on)
        write_run_folder(folder, args.program, args.port, args.devices)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        console = subprocess.Popen([os.path.join(folder, "zolyab4")], cwd=folder, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(4)  # start-up, the tree of every device, monitoring started
            # Every device heard once, so every CSV file exists.
            blast(args.zolsim, args.port, args.devices, args.devices, 2)
            settle(lambda: csv_lines(folder))
            time.sleep(2)
            results["zolyab4"] = run_ladder(
                f"zolyab4, {args.devices} devices x 8 outlets", console.pid,
                lambda rate: blast(args.zolsim, args.port, args.devices, rate, args.duration),
                lambda: csv_lines(folder), 8, ladder, args.tries)
        finally:
            console.terminate()
            console.wait(timeout=10)
        # The console ends cleanly on SIGTERM; any other end fails the run.
        if console.returncode != 0:
            raise SystemExit(f"road_load: the console ended with exit code {console.returncode}")

        log = os.path.join(folder, "traps.log")
        conf = os.path.join(folder, "snmptrapd.conf")
        with open(conf, "w") as f:
            # The same receive buffer as the console's socket asks for.
            f.write("disableAuthorization yes\ndoNotRetainNotificationLogs yes\nserverRecvBuf 4194304\n")
        daemon = subprocess.Popen([snmptrapd, "-f", "-n", "-On", "-C", "-c", conf, "-M", "/dev/null",
                                   "-F", "%V %v\\n", "-Lf", log, f"udp:127.0.0.1:{args.snmp_port}"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(1)
            traps = [trap(k, 456) for k in range(1, 1001)]

            def trap_lines():
                try:
                    with open(log, "rb") as f:
                        return f.read().count(b"8072.2.3.2.1")
                except OSError:
                    return 0

            results["snmptrapd"] = run_ladder(
                "snmptrapd, every trap logged to a file", daemon.pid,
                lambda rate: send_paced(args.snmp_port, traps, rate, args.duration), trap_lines, 1, ladder, args.tries)
        finally:
            daemon.terminate()
            daemon.wait(timeout=10)

    ratio = results["zolyab4"] / results["snmptrapd"] if results["snmptrapd"] else float("inf")
    print(f"\nlossless rate: zolyab4 {results['zolyab4']:.0f}/s, snmptrapd {results['snmptrapd']:.0f}/s, "
          f"ratio {ratio:.2f}; {files_on}")


if __name__ == "__main__":
    main()
