#!/usr/bin/env python3
"""Simultaneous closes: the seconds from the moment N served connections close together until
a watcher's ping is answered, for a small and a large N. Each close once took every queued
socket event out of the queue and posted the others back, so N closes cost N times the queue;
with a cost linear in the closes, ten times the closes take at most about ten times as long."""
import socket
import time

import benchlib as b


def extra(parser):
    parser.add_argument("--sizes", default="60,600")


def close_all_then_ping(port, watcher, n):
    clients = b.Clients(port, n)
    time.sleep(0.3)
    start = time.perf_counter()
    clients.close()
    watcher.sendall(b.unit(b.PING))
    b.Clients._read_exactly(watcher, 8, time.monotonic() + 300)
    return time.perf_counter() - start


def main():
    args = b.arguments(__doc__, extra)
    sizes = [int(s) for s in args.sizes.split(",")]
    with b.Session(args.build) as session:
        server = b.Server("host", session.bin, b.free_port()).start()
        try:
            watcher = socket.create_connection((b.LOOPBACK, server.port), timeout=30)
            watcher.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            try:
                figures = {n: [close_all_then_ping(server.port, watcher, n) for _ in range(args.repeat)]
                           for n in sizes}
            finally:
                watcher.close()
        finally:
            server.stop()
    for n in sizes:
        print("N=%-5d closed together, served again after: median %s (runs: %s)" % (
            n, b.ms(b.median(figures[n])), ", ".join(b.ms(x) for x in figures[n])), flush=True)
    small, large = b.median(figures[sizes[0]]), b.median(figures[sizes[-1]])
    print("ratio N=%d/N=%d: %.1fx (linear cost: about %dx or less)" % (
        sizes[-1], sizes[0], large / small, sizes[-1] // sizes[0]))


if __name__ == "__main__":
    main()
