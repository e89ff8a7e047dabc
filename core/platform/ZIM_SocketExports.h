// ZIM_SocketExports.h — the plain BSD socket calls as C functions of the core, for modules
// that reach the network through the core: each forwards to the call of the same name and
// returns its result unchanged.
#pragma once
#include <sys/socket.h>

struct hostent;

extern "C" {
int export_socket(int domain, int type, int protocol);
int export_shutdown(int socket, int how);
hostent* export_gethostbyname(const char* name);
int export_connect(int socket, const sockaddr* address, socklen_t length);
int export_bind(int socket, const sockaddr* address, socklen_t length);
int export_listen(int socket, int backlog);
int export_accept(int socket, sockaddr* address, socklen_t* length);
ssize_t export_recv(int socket, void* buffer, size_t length, int flags);
ssize_t export_send(int socket, const void* buffer, size_t length, int flags);
}
