/* Network interface flags for the browser build, whose module lists no interfaces (getifaddrs
 * fails there): the names exist so that the code that reads them builds. */
#ifndef SUSHI_WASI_NET_IF_H
#define SUSHI_WASI_NET_IF_H

#define IFF_UP 0x1
#define IFF_BROADCAST 0x2
#define IFF_LOOPBACK 0x8
#define IFF_POINTOPOINT 0x10
#define IFF_RUNNING 0x40
#define IFF_MULTICAST 0x1000
#define IF_NAMESIZE 16

#endif
