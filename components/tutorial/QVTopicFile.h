#pragma once
// The tutorial's topic files (".dbd"), a text format of our own, UTF-8,
// one statement a line:
//
//   QVDBD 1                      first line (after comments)
//   # a comment                  lines beginning with "#", anywhere
//   titre: <the topic's title>   once, before the pages
//   page: <a page's title>       starts a page
//   <text>                       a line of the current page ("" a blank one)
//
// A file holds 1 to kMaxPages pages of at most kMaxLines lines, each at most
// kMaxLineLength characters; texts are kept in Windows-1252, and a file
// with a character that has no Windows-1252 form is refused. Blank lines at
// the end of a page are dropped.

#include <string>
#include <string_view>
#include <vector>

namespace qv::tutorial {

inline constexpr size_t kMaxFileSize = 64 * 1024;
inline constexpr size_t kMaxPages = 50;
inline constexpr size_t kMaxLines = 40;
inline constexpr size_t kMaxLineLength = 300;

struct TopicPage {
  std::string title;
  std::vector<std::string> lines;
};

struct Topic {
  std::string title;
  std::vector<TopicPage> pages;
};

struct TopicError {
  int line = 0;  // 1-based; 0 for the whole file
  std::string message;
};

// FALSE with the first fault's line and reason.
bool ParseTopic(std::string_view text, Topic& topic, TopicError* error = nullptr);

}  // namespace qv::tutorial
