// Line-oriented text streams.
#include "foundation/TextStrm.h"

#include <gio/gio.h>

namespace iw {

namespace {
// Reads and writes text line by line over different storage. The base class builds whole-text
// access from the virtual Reset, Eof, ReadLine and WriteLine. The string stream keeps one position
// that reads advance and writes push to the end, so reading back written text needs a Reset first,
// whereas Reset on the list stream drops its text. A resource stream decodes its bytes once, at
// construction, and passes reads to an inner string stream.
[[noreturn]] void RaiseWriteNotSupported() {
  throw Exception("Write not supported on this device");
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// TTextStream

std::string TTextStream::GetText() {
  Reset();
  std::string Out;
  // Leaves the stream at its end; a last line that had no break still gains CR LF.
  while (!Eof()) {
    Out += ReadLine();
    Out += "\r\n";
  }
  return Out;
}

void TTextStream::SetText(std::string_view S) {
  Reset();
  size_t Start = 0;
  for (;;) {
    size_t P = S.find("\r\n", Start);
    if (P == std::string_view::npos) break;
    WriteLine(S.substr(Start, P - Start));
    Start = P + 2;
  }
  if (Start < S.size()) WriteLine(S.substr(Start));
}

void TTextStream::Write(std::string_view) {
  RaiseWriteNotSupported();
}

// ---------------------------------------------------------------------------------------------
// TTextString

TTextString::TTextString(std::string_view Text) : FText(Text) {}

void TTextString::SetText(std::string_view S) {
  FText.assign(S);
  Reset();
}

std::string TTextString::ReadLine() {
  if (Eof()) throw Exception("Read beyond end of text");
  size_t Start = FReadPos;
  size_t P = FText.find_first_of("\r\n", Start);
  std::string Line;
  if (P == std::string::npos) {
    Line = FText.substr(Start);
    FReadPos = FText.size();
  } else {
    Line = FText.substr(Start, P - Start);
    FReadPos = P + 1;
    // CR LF counts as one break: in "a\r\nb" the CR is at 1, so the position goes to 2 and then 3.
    // Without this the LF would yield an extra empty line.
    if (FText[P] == '\r' && FReadPos < FText.size() && FText[FReadPos] == '\n') ++FReadPos;
  }
  ++FLineCount;
  return Line;
}

void TTextString::Reset() {
  FLineCount = 0;
  FReadPos = 0;
}

void TTextString::Write(std::string_view S) {
  FText.append(S);
  // The stream is now at Eof, and the line count stays as it was because no line was ended.
  FReadPos = FText.size();
}

void TTextString::WriteLine(std::string_view S) {
  FText.append(S);
  FText.append("\r\n");
  FReadPos = FText.size();
  ++FLineCount;
}

// ---------------------------------------------------------------------------------------------
// TBufListText

std::string TBufListText::GetText() {
  return FBuffer;
}

std::string TBufListText::TakeText() {
  std::string Out = std::move(FBuffer);
  // A moved-from string has unspecified contents, so it is emptied explicitly.
  FBuffer.clear();
  FLineCount = 0;
  return Out;
}

std::string TBufListText::ReadLine() {
  throw EInvalidOperation("read not supported");
}

void TBufListText::Reset() {
  FLineCount = 0;
  FBuffer.clear();
}

void TBufListText::Write(std::string_view S) {
  if (FLineCount == 0) {
    FLineCount = 1;
  } else {
    // A nonzero count means the buffer ends with CR LF, so two characters can be cut: Write "a"
    // then "b" gives "ab" plus CR LF, still one line.
    FBuffer.resize(FBuffer.size() - 2);  // reopen the last line
  }
  FBuffer.append(S);
  FBuffer.append("\r\n", 2);
}

void TBufListText::WriteLine(std::string_view S) {
  FBuffer.append(S);
  FBuffer.append("\r\n", 2);
  ++FLineCount;
}

// ---------------------------------------------------------------------------------------------
// Resources

std::string ReadResourceBytes(const std::string& ResourcePath) {
  GError* Err = nullptr;
  GBytes* Bytes = g_resources_lookup_data(ResourcePath.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &Err);
  if (!Bytes) {
    if (Err) g_error_free(Err);
    throw EResourceNotFound(Format("Resource %s not found", ResourcePath));
  }
  gsize Size = 0;
  const auto* Data = static_cast<const char*>(g_bytes_get_data(Bytes, &Size));
  // The data pointer can be null for an empty resource; the bytes are copied before the reference
  // is dropped.
  std::string Out(Data ? Data : "", Data ? Size : 0);
  g_bytes_unref(Bytes);
  return Out;
}

TResourceTextStream::TResourceTextStream(const std::string& ResourcePath) {
  TTextEncodingKind Kind;
  // Fills the inner stream directly, since this class's own SetText raises.
  FText.SetText(DecodeText(ReadResourceBytes(ResourcePath), &Kind));
  FEncoding = Kind;
}

void TResourceTextStream::SetText(std::string_view) {
  RaiseWriteNotSupported();
}
void TResourceTextStream::Write(std::string_view) {
  RaiseWriteNotSupported();
}
void TResourceTextStream::WriteLine(std::string_view) {
  RaiseWriteNotSupported();
}

}  // namespace iw
