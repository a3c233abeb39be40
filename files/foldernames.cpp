/*
 * Finds the on-disk spelling of one path component without regard to ASCII case. A lookup stats
 * the folder, rereads its listing if none is cached under the key or the modification time
 * differs, then tries the exact name before the lower-case one. The forget calls drop listings, so
 * the next lookup reads again.
 */
#include "files/foldernames.h"

#include <dirent.h>
#include <sys/stat.h>

#include <unordered_map>
#include <unordered_set>

namespace {

struct Listing {
  struct timespec mtime;
  std::unordered_map<std::string, std::string> by_lower;
  std::unordered_set<std::string> exact;
};

std::unordered_map<std::string, Listing>& listings() {
  static std::unordered_map<std::string, Listing> cache;
  return cache;
}

std::string lower_of(const std::string& text) {
  std::string low;
  for (char c : text) low += (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
  return low;
}

}  // namespace

bool folder_names_find(const char* dir, const std::string& key, const std::string& component,
                       std::string* found) {
  struct stat st;
  if (stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  auto& cache = listings();
  auto it = cache.find(key);
  if (it == cache.end() || it->second.mtime.tv_sec != st.st_mtim.tv_sec ||
      it->second.mtime.tv_nsec != st.st_mtim.tv_nsec) {
    DIR* d = opendir(dir);
    if (d == nullptr) return false;
    Listing listing;
    // This time was taken before the folder was read, so a change made during the reading shows as
    // a difference at the next lookup.
    listing.mtime = st.st_mtim;
    while (struct dirent* e = readdir(d)) {
      std::string name = e->d_name;
      // emplace keeps the first entry, so of README and Readme the one readdir gives first wins.
      listing.by_lower.emplace(lower_of(name), name);
      listing.exact.insert(name);
    }
    closedir(d);
    it = cache.insert_or_assign(key, std::move(listing)).first;
  }
  const Listing& listing = it->second;
  if (listing.exact.count(component) != 0) {
    *found = component;
    return true;
  }
  auto hit = listing.by_lower.find(lower_of(component));
  if (hit == listing.by_lower.end()) return false;
  *found = hit->second;
  return true;
}

void folder_names_forget(const std::string& key) { listings().erase(key); }

void folder_names_forget_all() { listings().clear(); }
