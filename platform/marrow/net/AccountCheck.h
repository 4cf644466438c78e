#pragma once
// Account checks: connect and log in once, then log out. Used before an account is stored.
#include "net/ServerConfig.h"
#include "net/TransportError.h"

namespace marrow::net {

TransportError checkLogin(const ServerConfig& config, Protocol protocol);

}
