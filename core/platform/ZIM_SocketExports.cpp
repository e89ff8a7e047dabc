// ZIM_SocketExports.cpp — the BSD socket calls forwarded as the core's C functions.
#include "platform/ZIM_SocketExports.h"

#include <netdb.h>

int export_socket(int domain, int type, int protocol)
{
    return socket(domain, type, protocol);
}

int export_shutdown(int socket, int how)
{
    return shutdown(socket, how);
}

hostent* export_gethostbyname(const char* name)
{
    return gethostbyname(name);
}

int export_connect(int socket, const sockaddr* address, socklen_t length)
{
    return connect(socket, address, length);
}

int export_bind(int socket, const sockaddr* address, socklen_t length)
{
    return bind(socket, address, length);
}

int export_listen(int socket, int backlog)
{
    return listen(socket, backlog);
}

int export_accept(int socket, sockaddr* address, socklen_t* length)
{
    return accept(socket, address, length);
}

ssize_t export_recv(int socket, void* buffer, size_t length, int flags)
{
    return recv(socket, buffer, length, flags);
}

ssize_t export_send(int socket, const void* buffer, size_t length, int flags)
{
    return send(socket, buffer, length, flags);
}
