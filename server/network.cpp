#include "server/network.h"

#include <array>
#include <charconv>

namespace glyphery::scores {

namespace ip = boost::asio::ip;

namespace {

template <std::size_t N>
std::array<unsigned char, N> masked(std::array<unsigned char, N> bytes, unsigned prefix) {
    for (std::size_t i = 0; i < N; ++i) {
        const unsigned bits = prefix >= (i + 1) * 8 ? 8 : prefix > i * 8 ? prefix - i * 8 : 0;
        bytes[i] &= static_cast<unsigned char>(0xff00u >> bits);
    }
    return bytes;
}

ip::address masked(const ip::address& a, unsigned prefix) {
    if (a.is_v4()) return ip::address_v4(masked(a.to_v4().to_bytes(), prefix));
    return ip::address_v6(masked(a.to_v6().to_bytes(), prefix));
}

}  // namespace

ip::address plain_address(const ip::address& a) {
    if (a.is_v6() && a.to_v6().is_v4_mapped()) {
        return ip::make_address_v4(ip::v4_mapped, a.to_v6());
    }
    return a;
}

bool Network::contains(const ip::address& a) const {
    const ip::address p = plain_address(a);
    return p.is_v4() == base.is_v4() && masked(p, prefix) == base;
}

std::optional<Network> parse_network(const std::string& text) {
    const auto slash = text.find('/');
    boost::system::error_code ec;
    const ip::address a = ip::make_address(text.substr(0, slash), ec);
    if (ec) return std::nullopt;
    const unsigned bits = a.is_v4() ? 32 : 128;
    unsigned prefix = bits;
    if (slash != std::string::npos) {
        const std::string p = text.substr(slash + 1);
        const auto r = std::from_chars(p.data(), p.data() + p.size(), prefix);
        if (p.empty() || r.ec != std::errc{} || r.ptr != p.data() + p.size() || prefix > bits) {
            return std::nullopt;
        }
    }
    return Network{masked(a, prefix), prefix};
}

bool in_any(const std::vector<Network>& networks, const ip::address& a) {
    for (const Network& n : networks) {
        if (n.contains(a)) return true;
    }
    return false;
}

}  // namespace glyphery::scores
