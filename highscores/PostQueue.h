// The posts to the score service that it has not confirmed yet, oldest first, kept
// sealed in the data folder so that a score earned offline is sent later and cannot be
// edited into a bigger one meanwhile. Each post keeps the form exactly as it was first
// built (name, scores, signature and anything else it carries), so a retry is the same
// post and the service can tell it from a new one.
//
// Main thread only; one copy of the game uses a data folder at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct QueuedPost {
    std::string name;
    std::int32_t score = 0;
    std::int32_t score2 = 0;
    std::string form;
    std::int64_t queuedAt = 0;  // seconds since 1970, when it was first sent
};

class PostQueue {
  public:
    static constexpr std::size_t kMaxPosts = 20;
    static constexpr char kFileName[] = "PostQueue.sealed";

    // The queue, read from its file on first use.
    static const std::vector<QueuedPost>& Posts();
    // Appends and saves; past kMaxPosts the oldest go first, each with a log line.
    static void Add(QueuedPost post);
    // Removes the post with this form (confirmed or refused for good) and saves.
    static void Remove(const std::string& form);
    // How many times the queue changed in this process; the screens compare it.
    static std::uint64_t revision();

    static std::string Path();
    // Forgets what was read, so the next use reads the file again.
    static void ResetForTesting();

  private:
    static void Load();
    static void Save();
};
