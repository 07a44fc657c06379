// The disk's own cost of a durable post: a 4 KB write and fdatasync, repeated, in the
// folder given, printed as the median and the 99th percentile. bench/server/run.sh
// prints it beside the post figures, which cannot be faster than it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fsync_cost DIR [COUNT]\n");
        return 2;
    }
    const int count = argc > 2 ? std::atoi(argv[2]) : 200;
    const std::string path = std::string(argv[1]) + "/fsync-cost.tmp";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        std::perror(path.c_str());
        return 1;
    }
    const std::string block(4096, 'x');
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        if (::pwrite(fd, block.data(), block.size(), static_cast<off_t>(i % 256) * 4096) < 0 ||
            ::fdatasync(fd) != 0) {
            std::perror("fdatasync");
            return 1;
        }
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    ::close(fd);
    ::unlink(path.c_str());
    std::sort(ms.begin(), ms.end());
    std::printf("fdatasync of 4 KB: p50 %.3f ms, p99 %.3f ms (%d runs)\n", ms[ms.size() / 2],
                ms[ms.size() * 99 / 100], count);
    return 0;
}
