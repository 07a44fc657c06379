// Addresses and networks as an operator writes them ("10.0.0.0/8", "::1"), for the
// list of trusted proxies.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <optional>
#include <string>
#include <vector>

namespace glyphery::scores {

struct Network {
    boost::asio::ip::address base;  // masked to the prefix
    unsigned prefix = 0;            // bits; 32 or 128 for a single address

    bool contains(const boost::asio::ip::address& a) const;
};

// "ADDRESS" or "ADDRESS/PREFIX"; nullopt when it is neither.
std::optional<Network> parse_network(const std::string& text);

// An IPv4 address written as IPv6 (::ffff:a.b.c.d) is the IPv4 address.
boost::asio::ip::address plain_address(const boost::asio::ip::address& a);

bool in_any(const std::vector<Network>& networks, const boost::asio::ip::address& a);

}  // namespace glyphery::scores
