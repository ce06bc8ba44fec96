// What the About page and the application menu show and open: the version line, the application
// form, the copyright block, and the addresses of the video channel and of the feedback mail.
#pragma once

#include <string>
#include <string_view>

namespace iw {

// The maker's video channel (through the vendor's own address, which leads on to the channel on
// YouTube) and support mail address.
inline constexpr char YouTubeChannelAddress[] = "https://ideaweave.halvorntools.example/youtube/";
inline constexpr char SupportMailAddress[] = "support@ideaweave.halvorntools.example";
// The first year of the copyright block.
inline constexpr int CopyrightFirstYear = 2019;

// The version line of the program file FileName ("Version %d.%d.%d build %d"), or "No version
// information available" when that file carries no version information.
std::string VersionTextOf(const std::string& FileName);
// "Single Window Style" or "Multi Window Style".
std::string AppStyleText(bool SingleWindow);
// The edition shown above the version.
std::string EditionText();
// The copyright block, ending with CurrentYear.
std::string CopyrightText(int CurrentYear);
// The local calendar year now.
int CurrentYear();

// Text percent-encoded for a URI component: everything but letters, digits and "-._~" becomes
// "%XX" (UTF-8 bytes), so that "&", "?", "#", "%", "=", "+" and blanks reach the mail client as text.
std::string EscapeUriComponent(std::string_view Text);
// "mailto:<support>?subject=<FileDescription> <version text>.<SW|MW> - information", the subject
// percent-encoded.
std::string FeedbackMailAddress(std::string_view FileDescription, std::string_view VersionText, bool SingleWindow);
// The same for the running program.
std::string ProgramFeedbackMailAddress(bool SingleWindow);

}  // namespace iw
