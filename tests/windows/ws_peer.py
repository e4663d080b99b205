#!/usr/bin/env python3
"""A scripted websocket peer on 127.0.0.1 for the Windows suites (scripts/test-windows starts it):
  /limit       a text message of exactly 4 MiB, then one of 4 MiB and a byte
  /drop        "hello", then the connection cut without a close frame
  /last-close  the close code the last client sent, as text, then a close 1000
Prints "ws-peer: <port>" once it listens."""

import asyncio
import base64
import hashlib
import struct

GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
MIB4 = 4 * 1024 * 1024
last_close = {"code": None}


def frame(opcode, payload):
    head = bytes([0x80 | opcode])
    n = len(payload)
    if n < 126:
        head += bytes([n])
    elif n < 65536:
        head += bytes([126]) + struct.pack(">H", n)
    else:
        head += bytes([127]) + struct.pack(">Q", n)
    return head + payload


async def read_client_frame(reader):
    b0, b1 = await reader.readexactly(2)
    n = b1 & 0x7F
    if n == 126:
        n = struct.unpack(">H", await reader.readexactly(2))[0]
    elif n == 127:
        n = struct.unpack(">Q", await reader.readexactly(8))[0]
    mask = await reader.readexactly(4) if b1 & 0x80 else b"\0\0\0\0"
    data = bytes(c ^ mask[i % 4] for i, c in enumerate(await reader.readexactly(n)))
    return b0 & 0x0F, data


async def serve(reader, writer):
    try:
        request = await reader.readuntil(b"\r\n\r\n")
        lines = request.decode("latin-1").split("\r\n")
        path = lines[0].split(" ")[1].split("?")[0]
        key = next(l.split(":", 1)[1].strip() for l in lines if l.lower().startswith("sec-websocket-key:"))
        accept = base64.b64encode(hashlib.sha1(key.encode() + GUID).digest()).decode()
        writer.write(("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      f"Sec-WebSocket-Accept: {accept}\r\n\r\n").encode())
        if path == "/limit":
            writer.write(frame(1, b"a" * MIB4))
            writer.write(frame(1, b"a" * (MIB4 + 1)))  # not drained: the client stops reading it
            while True:
                opcode, data = await read_client_frame(reader)
                if opcode == 8:
                    last_close["code"] = struct.unpack(">H", data[:2])[0] if len(data) >= 2 else None
                    break
        elif path == "/drop":
            writer.write(frame(1, b"hello"))
            await writer.drain()
            writer.transport.abort()
            return
        elif path == "/last-close":
            writer.write(frame(1, str(last_close["code"]).encode()))
            writer.write(frame(8, struct.pack(">H", 1000)))
            await writer.drain()
            await read_client_frame(reader)
    except (asyncio.IncompleteReadError, ConnectionError, StopIteration, IndexError):
        pass
    writer.close()


async def main():
    server = await asyncio.start_server(serve, "127.0.0.1", 0, limit=1 << 16)
    print(f"ws-peer: {server.sockets[0].getsockname()[1]}", flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    asyncio.run(main())
