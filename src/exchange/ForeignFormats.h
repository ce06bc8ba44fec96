// The stored names of the foreign outline formats (OPML, FreeMind, the HTML outline page) and of the
// OPML line-feed options, so that a reader and its writer cannot drift apart. Readers compare names
// without regard to case; writers write them as spelled here.
#pragma once

#include <string_view>

namespace iw {

namespace opml {
using N = std::string_view;
inline constexpr N Root = "opml";
inline constexpr N Version = "version";
inline constexpr N VersionValue = "1.0";
inline constexpr N Head = "head";
inline constexpr N Title = "title";
inline constexpr N Body = "body";
inline constexpr N Outline = "outline";
inline constexpr N Text = "text";
inline constexpr N Note = "_note";

// The registry subkey of the line-feed options below the settings root, and its values.
inline constexpr N ExportOptionsKey = "OpmlExport";
inline constexpr N TextLineFeedsValue = "TextLineFeeds";
inline constexpr N NoteLineFeedsValue = "NoteLineFeeds";
}  // namespace opml

namespace freemind {
using N = std::string_view;
inline constexpr N Map = "map";
inline constexpr N Version = "version";
inline constexpr N VersionValue = "0.9.0";
inline constexpr N Node = "node";
inline constexpr N Text = "TEXT";
inline constexpr N Link = "link";
inline constexpr N RichContent = "richcontent";
inline constexpr N Type = "TYPE";
inline constexpr N TypeNote = "NOTE";
inline constexpr N TypeNode = "NODE";
inline constexpr N Html = "html";
inline constexpr N Head = "head";
inline constexpr N Body = "body";
inline constexpr N Paragraph = "p";
}  // namespace freemind

namespace htmloutline {
using N = std::string_view;
inline constexpr N Html = "html";
inline constexpr N Head = "head";
inline constexpr N Title = "title";
inline constexpr N Body = "body";
inline constexpr N List = "ol";
inline constexpr N Item = "li";
inline constexpr N Break = "br";
inline constexpr N Paragraph = "p";
inline constexpr N Anchor = "a";
inline constexpr N Href = "href";
}  // namespace htmloutline

// The block markers of plain-text outlines and the text of a topic without text.
namespace textoutline {
using N = std::string_view;
inline constexpr N BlockOpen = "[";
inline constexpr N BlockClose = "]";
inline constexpr N UnnamedTopic = "unnamed topic";
}  // namespace textoutline

}  // namespace iw
