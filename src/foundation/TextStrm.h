// Line-oriented text streams: over a string, a write-only list of lines, and a program resource.
#pragma once

#include <string>
#include <string_view>

#include "foundation/ClassEx.h"
#include "platform/SysUtils.h"

namespace iw {

// An abstract line reader and writer. Lines written through WriteLine end with CR LF.
class TTextStream {
 public:
  virtual ~TTextStream() = default;
  TTextStream() = default;
  TTextStream(const TTextStream&) = delete;
  TTextStream& operator=(const TTextStream&) = delete;

  // Reset, then every line until Eof, each followed by CR LF.
  virtual std::string GetText();
  virtual TTextEncodingKind GetEncoding() const { return FEncoding; }
  virtual int GetLineCount() const { return 0; }
  // Reset, then WriteLine for every piece between CR LF pairs; a lone CR or LF stays inside its
  // line and a final CR LF adds no empty line.
  virtual void SetText(std::string_view S);
  virtual bool Eof() = 0;
  virtual std::string ReadLine() = 0;
  virtual void Reset() = 0;
  // Raises Exception "Write not supported on this device" unless a stream supports it.
  virtual void Write(std::string_view S);
  virtual void WriteLine(std::string_view S) = 0;

  template <class... TArgs>
  void WriteFmt(std::string_view Fmt, const TArgs&... Args) {
    WriteLine(Format(Fmt, Args...));
  }

 protected:
  TTextEncodingKind FEncoding = TTextEncodingKind::tekAnsi;
};

// Lines over one string; reading splits at CR LF, lone CR and lone LF.
class TTextString : public TTextStream {
 public:
  explicit TTextString(std::string_view Text = {});
  std::string GetText() override { return FText; }
  int GetLineCount() const override { return FLineCount; }
  void SetText(std::string_view S) override;
  bool Eof() override { return FReadPos >= FText.size(); }
  // Raises Exception "Read beyond end of text" at Eof.
  std::string ReadLine() override;
  void Reset() override;
  void Write(std::string_view S) override;
  void WriteLine(std::string_view S) override;

 private:
  int FLineCount = 0;
  size_t FReadPos = 0;
  std::string FText;
};

// A write-only list of lines that yields one text, every line followed by CR LF. The lines live
// in one growing buffer, so collecting a large document costs no allocation per line.
class TBufListText : public TTextStream {
 public:
  TBufListText() = default;
  std::string GetText() override;
  // The text, leaving the stream empty; saves a copy of a large text.
  std::string TakeText();
  int GetLineCount() const override { return FLineCount; }
  bool Eof() override { return true; }
  // Raises EInvalidOperation "read not supported".
  std::string ReadLine() override;
  void Reset() override;
  // Appends to the last line (starting a first one when there is none).
  void Write(std::string_view S) override;
  void WriteLine(std::string_view S) override;
  void Reserve(size_t Bytes) { FBuffer.reserve(Bytes); }

 private:
  int FLineCount = 0;
  // Every line followed by CR LF; Write reopens the last one.
  std::string FBuffer;
};

// The lines of a resource compiled into the program, decoded by its byte-order mark. Read only.
class TResourceTextStream : public TTextStream {
 public:
  // ResourcePath names the resource in the program's bundle, e.g. "/ideaweave/strings/EN_STRINGS.txt";
  // a missing resource raises EResourceNotFound, an undecodable one EUnsupportedTextEncoding.
  explicit TResourceTextStream(const std::string& ResourcePath);
  std::string GetText() override { return FText.GetText(); }
  TTextEncodingKind GetEncoding() const override { return FEncoding; }
  int GetLineCount() const override { return FText.GetLineCount(); }
  void SetText(std::string_view S) override;
  bool Eof() override { return FText.Eof(); }
  std::string ReadLine() override { return FText.ReadLine(); }
  void Reset() override { FText.Reset(); }
  void Write(std::string_view S) override;
  void WriteLine(std::string_view S) override;

 private:
  TTextString FText;
};

class EResourceNotFound : public Exception {
 public:
  using Exception::Exception;
};

// The bytes of a resource of the program's bundle; raises EResourceNotFound.
std::string ReadResourceBytes(const std::string& ResourcePath);

}  // namespace iw
