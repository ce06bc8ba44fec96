// What the program draws on and with: cairo surfaces, patterns, devices and librsvg documents.
#include "foundation/CairoSurfaces.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>

#include "foundation/RsvgLibrary.h"
#include "platform/Files.h"

namespace iw {

namespace {

// Where the bytes of a PDF or SVG document go: the caller's sink, or a buffer that becomes the
// file once the document is finished. It hangs on the surface as user data (under the address of
// SinkKey) so that it lives exactly as long as cairo may still write through it: cairo finishes a
// surface before it releases the surface's user data.
struct TDocumentSink {
  // Set by StreamSink. For a file document it stays empty, and SinkWrite does not touch it while
  // FileName is set.
  TCairoWriteFunc Write;
  // A name here is what marks a file document: SinkWrite, SinkDestroy and Finish all decide by it.
  std::string FileName;
  std::string Buffer;
  // A plain pointer without a reference. The surface owns the sink, so a counted reference back
  // would keep both alive for good.
  cairo_surface_t* Surface = nullptr;
  // Set once the file was written, or when it must not be (a broken or abandoned document).
  bool Committed = false;
  // Set by SinkWrite and not cleared again; SinkDestroy then leaves the file alone.
  bool WriteFailed = false;
  // The exceptions leaving when the surface was made: more of them at release mean that the
  // surface goes because its drawing failed.
  int UncaughtAtStart = std::uncaught_exceptions();
};

// cairo tells user data keys apart by address, so the content of this object plays no part.
const cairo_user_data_key_t SinkKey{};

// cairo's write callback for both kinds of document. A file document collects its bytes in Buffer,
// a stream document passes each block straight to the caller's function.
cairo_status_t SinkWrite(void* Closure, const unsigned char* Data, unsigned int Length) {
  auto* Sink = static_cast<TDocumentSink*>(Closure);
  try {
    std::string_view Bytes(reinterpret_cast<const char*>(Data), Length);
    if (!Sink->FileName.empty())
      Sink->Buffer.append(Bytes);
    else if (!Sink->Write(Bytes))
      Sink->WriteFailed = true;
  } catch (...) {
    // Nothing may unwind through cairo.
    Sink->WriteFailed = true;
  }
  // A failure sticks: later calls report it too, even if their own block went through, so the
  // surface ends in an error status.
  return Sink->WriteFailed ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

// Committed is set before the file is written. If WriteFileAtomic throws out of Finish, the later
// release of the surface sees the flag and does not try a second time.
void CommitSink(TDocumentSink& Sink) {
  Sink.Committed = true;
  // Moving the bytes out lets their memory go when this function ends, although the surface and
  // its sink may live on.
  std::string Bytes = std::move(Sink.Buffer);
  WriteFileAtomic(Sink.FileName, Bytes);
}

// cairo calls this when it releases the surface's user data. It is the way a file gets written
// when nobody called Finish. The exception count is compared with the one at creation instead of
// with 0: a document made and released inside a destructor during unwinding has 1 at both ends and
// is still written, while 0 at the start and 1 at the end skips the file.
void SinkDestroy(void* Closure) {
  // Takes ownership back from cairo, so the sink is freed on every way out of this function.
  std::unique_ptr<TDocumentSink> Sink(static_cast<TDocumentSink*>(Closure));
  // The surface is finished but not yet freed; a document that failed on the way is not written,
  // nor one released while an exception leaves the code that drew it: it may lack pages.
  if (!Sink->FileName.empty() && !Sink->Committed && !Sink->WriteFailed &&
      std::uncaught_exceptions() <= Sink->UncaughtAtStart &&
      cairo_surface_status(Sink->Surface) == CAIRO_STATUS_SUCCESS) {
    // The caller is cairo's C code, through which no exception may pass.
    try {
      CommitSink(*Sink);
    } catch (...) {
      // Released without Finish: there is nobody left to tell.
    }
  }
}

using TStreamCreate = cairo_surface_t* (*)(cairo_write_func_t, void*, double, double);

// Makes the surface and hands the sink over to it. Until the user data is stored, the sink belongs
// to the unique_ptr while cairo already holds its raw pointer for writing; afterwards SinkDestroy
// frees it.
cairo_surface_t* CreateDocumentSurface(TStreamCreate Create, std::unique_ptr<TDocumentSink> Sink, double Width,
                                       double Height, const char* What) {
  cairo_surface_t* Surface = Create(&SinkWrite, Sink.get(), Width, Height);
  TCairoStatus Status = cairo_surface_status(Surface);
  if (Status == CAIRO_STATUS_SUCCESS) {
    // Must be in place before the user data is attached, because SinkDestroy asks this surface for
    // its status.
    Sink->Surface = Surface;
    Status = cairo_surface_set_user_data(Surface, &SinkKey, Sink.get(), &SinkDestroy);
    if (Status == CAIRO_STATUS_SUCCESS) {
      // Ownership is given up only once cairo has accepted the sink. Releasing it earlier would
      // leak it on failure, and not releasing it would free it twice.
      Sink.release();
      return Surface;
    }
  }
  // Nothing must reach the sink any more, and the sink must not write a file.
  Sink->FileName.clear();
  // Destroying the surface can make cairo finish the document and call SinkWrite once more. With
  // the name cleared that call lands in this function, which refuses the bytes. The sink itself is
  // still alive then, since the unique_ptr goes at the end of the function.
  Sink->Write = [](std::string_view) { return false; };
  cairo_surface_destroy(Surface);
  throw ECairoException(Status, What);
}

std::unique_ptr<TDocumentSink> StreamSink(TCairoWriteFunc Write) {
  // Refused at once, because an empty function would otherwise show up only as a write error when
  // cairo first delivers bytes.
  if (!Write) throw EInvalidOperation("A document surface needs a byte sink");
  auto Sink = std::make_unique<TDocumentSink>();
  Sink->Write = std::move(Write);
  return Sink;
}

std::unique_ptr<TDocumentSink> FileSink(const std::string& FileName) {
  if (FileName.empty()) throw EFileError("A document surface needs a file name");
  // The file itself is written when the document is finished; a missing folder is reported now,
  // before anything is drawn for nothing.
  std::filesystem::path Folder = std::filesystem::path(FileName).parent_path();
  // With an error code is_directory does not throw; a folder that cannot be examined counts as
  // missing.
  std::error_code Error;
  // A bare name such as "out.pdf" has no parent path and passes without a check.
  if (!Folder.empty() && !std::filesystem::is_directory(Folder, Error))
    throw EFileError(Format("Cannot create \"%s\": the folder does not exist", FileName));
  auto Sink = std::make_unique<TDocumentSink>();
  Sink->FileName = FileName;
  return Sink;
}

// Takes over a surface cairo made and raises when cairo could not make it; What() names the
// attempt in the message and is only evaluated then.
template <class TWhat>
cairo_surface_t* CheckedSurface(cairo_surface_t* Surface, TWhat What) {
  // cairo reports a failed creation through an error surface instead of null, so the status has to
  // be asked before the surface is used.
  TCairoStatus Status = cairo_surface_status(Surface);
  if (Status != CAIRO_STATUS_SUCCESS) {
    // The error surface is released here, as no wrapper owns it yet; the status was saved
    // beforehand for the exception.
    cairo_surface_destroy(Surface);
    throw ECairoException(Status, What());
  }
  return Surface;
}

// The bytes 00 00 01 00 give 256. Each byte is widened to unsigned before the shift, because
// shifting a promoted int of 0x80 or more by 24 would run into the sign bit.
uint32_t ReadBigEndian32(const unsigned char* P) {
  return (uint32_t(P[0]) << 24) | (uint32_t(P[1]) << 16) | (uint32_t(P[2]) << 8) | uint32_t(P[3]);
}

// Reads a PNG through the caller's source; the head of the data is read first so that the size
// in the header can be checked before cairo allocates the picture.
struct TPngSource {
  // Borrowed from the caller of TryCreateFromPNGStream and used only while that call runs.
  const TCairoReadFunc* Read = nullptr;
  std::string Head;
  // How much of Head cairo has been given back; once it reaches the size of Head, PngRead goes on
  // with the caller's source.
  size_t HeadPos = 0;
};

// cairo's read callback, which has to deliver exactly Length bytes or fail. One request may span
// both parts: with HeadPos 16 of 24 and a Length of 13, 8 bytes come from Head and 5 from the
// source.
cairo_status_t PngRead(void* Closure, unsigned char* Data, unsigned int Length) {
  auto* Source = static_cast<TPngSource*>(Closure);
  size_t Done = 0;
  if (Source->HeadPos < Source->Head.size()) {
    Done = std::min<size_t>(Length, Source->Head.size() - Source->HeadPos);
    std::memcpy(Data, Source->Head.data() + Source->HeadPos, Done);
    Source->HeadPos += Done;
  }
  try {
    while (Done < Length) {
      // A source may deliver less than asked, so it is called again for the rest.
      size_t Got = (*Source->Read)(Data + Done, Length - Done);
      // 0 means the end of the data. A count above the remaining space is refused as well, since
      // it would carry Done past Length and make the subtraction wrap around.
      if (Got == 0 || Got > Length - Done) break;
      Done += Got;
    }
  } catch (...) {
    // An exception of the caller's source becomes a read error, because it may not unwind through
    // cairo and the PNG decoder.
    return CAIRO_STATUS_READ_ERROR;
  }
  return Done == Length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_READ_ERROR;
}

// The PNG signature, the length and type of the first chunk, then width and height.
constexpr size_t PngHeadSize = 24;
constexpr unsigned char PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Checks the claimed size before any pixel memory is allocated. The fields lie at fixed places:
// signature at 0, chunk length at 8, chunk type at 12, width at 16 and height at 20, which makes
// 24 bytes.
TCairoStatus CheckPngHead(const std::string& Head) {
  if (Head.size() < PngHeadSize) return CAIRO_STATUS_READ_ERROR;
  auto* P = reinterpret_cast<const unsigned char*>(Head.data());
  if (std::memcmp(P, PngSignature, 8) != 0 || std::memcmp(P + 12, "IHDR", 4) != 0) return CAIRO_STATUS_READ_ERROR;
  // Held in 64 bits so that the product below cannot wrap: 65536 x 65536 would be 0 in 32 bits and
  // pass as small.
  uint64_t Width = ReadBigEndian32(P + 16), Height = ReadBigEndian32(P + 20);
  if (Width > uint64_t(MaxImageSurfaceSize) || Height > uint64_t(MaxImageSurfaceSize) ||
      Width * Height > uint64_t(MaxDecodedImagePixels))
    return CAIRO_STATUS_INVALID_SIZE;
  return CAIRO_STATUS_SUCCESS;
}

// Calls of StartGraphicsLibraries that EndGraphicsLibraries has not yet balanced.
std::atomic<int> GraphicsStarts{0};

}  // namespace

// --- TCairoSurface ---

TCairoSurface::TCairoSurface(cairo_surface_t* Handle, TAdopt) : FHandle(Handle, TAdopt{}) {
  RequireHandle(Handle, "cairo surface");
}

TCairoSurface::TCairoSurface(cairo_surface_t* Handle, TAddRef) : FHandle(Handle, TAddRef{}) {
  RequireHandle(Handle, "cairo surface");
}

// Extents may be null, which makes the recording unbounded.
TCairoSurface TCairoSurface::CreateRecording(cairo_content_t Content, const cairo_rectangle_t* Extents) {
  return TCairoSurface(CheckedSurface(cairo_recording_surface_create(Content, Extents),
                                      [] { return std::string("Cannot create a recording surface"); }),
                       TAdopt{});
}

void* TCairoSurface::GetUserData(const cairo_user_data_key_t* Key) const {
  return cairo_surface_get_user_data(Handle(), Key);
}

// Document surfaces keep their TDocumentSink in this same store under SinkKey, so it must not be
// displaced; the key is local to this file.
void TCairoSurface::SetUserData(const cairo_user_data_key_t* Key, void* UserData, cairo_destroy_func_t Destroy) {
  CheckCairoStatus(cairo_surface_set_user_data(Handle(), Key, UserData, Destroy));
}

TCairoSurface TCairoSurface::CreateSimilar(cairo_content_t Content, int Width, int Height) const {
  return TCairoSurface(CheckedSurface(cairo_surface_create_similar(Handle(), Content, Width, Height),
                                      [&] { return Format("Cannot create a %d x %d surface", Width, Height); }),
                       TAdopt{});
}

// The result is a window onto this surface, not a copy: drawing on it changes the pixels here.
TCairoSurface TCairoSurface::CreateForRectangle(double X, double Y, double Width, double Height) const {
  return TCairoSurface(CheckedSurface(cairo_surface_create_for_rectangle(Handle(), X, Y, Width, Height),
                                      [] { return std::string("Cannot create a sub-surface"); }),
                       TAdopt{});
}

// Finishes the document and reports what a mere release would swallow. For a file document this is
// the call that raises when the file cannot be written.
void TCairoSurface::Finish() {
  cairo_surface_finish(Handle());
  // Read after the finish, because finishing itself writes the last part of the document and can
  // fail.
  TCairoStatus Status = cairo_surface_status(Handle());
  auto* Sink = static_cast<TDocumentSink*>(GetUserData(&SinkKey));
  // Skips surfaces without a sink, stream documents and a file already dealt with, so a second
  // Finish does not write again.
  if (Sink && !Sink->FileName.empty() && !Sink->Committed) {
    if (Status != CAIRO_STATUS_SUCCESS) {
      Sink->Committed = true;  // a broken document never replaces the file
      throw ECairoException(Status, Format("Cannot write \"%s\"", Sink->FileName));
    }
    CommitSink(*Sink);
  }
  // A stream document whose function refused bytes ends here with its write error.
  CheckCairoStatus(Status);
}

// Marks the file as dealt with, so that neither Finish nor the release writes it. It does not hold
// back a stream document, whose bytes still go to the caller's function, and does nothing on a
// surface without a sink.
void TCairoSurface::Abandon() noexcept {
  if (auto* Sink = static_cast<TDocumentSink*>(GetUserData(&SinkKey))) Sink->Committed = true;
}

TCairoStatus TCairoSurface::Status() const {
  return cairo_surface_status(Handle());
}
cairo_surface_type_t TCairoSurface::GetType() const {
  return cairo_surface_get_type(Handle());
}
cairo_content_t TCairoSurface::GetContent() const {
  return cairo_surface_get_content(Handle());
}

// The whole picture is encoded into memory first. If encoding fails, the exception leaves before
// the file is touched.
void TCairoSurface::WriteToPNG(const std::string& FileName) const {
  std::string Bytes;
  WriteToPNGStream([&Bytes](std::string_view Chunk) {
    Bytes.append(Chunk);
    return true;
  });
  WriteFileAtomic(FileName, Bytes);
}

// cairo calls back only during this function, so the closure can live on the stack and point to
// the caller's function.
void TCairoSurface::WriteToPNGStream(const TCairoWriteFunc& Write) const {
  struct TClosure {
    const TCairoWriteFunc* Write;
  } Closure{&Write};
  // Without captures the lambda converts to the plain function pointer cairo needs; the state
  // travels through C instead.
  auto Callback = [](void* C, const unsigned char* Data, unsigned int Length) -> cairo_status_t {
    try {
      auto* Self = static_cast<TClosure*>(C);
      return (*Self->Write)(std::string_view(reinterpret_cast<const char*>(Data), Length)) ? CAIRO_STATUS_SUCCESS
                                                                                           : CAIRO_STATUS_WRITE_ERROR;
    } catch (...) {
      // An exception and a result of false both become a write error, which CheckCairoStatus below
      // gets to see; the original exception is lost.
      return CAIRO_STATUS_WRITE_ERROR;
    }
  };
  CheckCairoStatus(cairo_surface_write_to_png_stream(Handle(), Callback, &Closure));
}

void TCairoSurface::GetFontOptions(TCairoFontOptions& Options) const {
  cairo_surface_get_font_options(Handle(), Options.Handle());
}
// Needed before pixels are read or changed directly through GetData; MarkDirty is its counterpart
// after changing them.
void TCairoSurface::Flush() {
  cairo_surface_flush(Handle());
}
void TCairoSurface::MarkDirty() {
  cairo_surface_mark_dirty(Handle());
}
void TCairoSurface::MarkDirtyRectangle(int X, int Y, int Width, int Height) {
  cairo_surface_mark_dirty_rectangle(Handle(), X, Y, Width, Height);
}
void TCairoSurface::SetDeviceOffset(double XOffset, double YOffset) {
  cairo_surface_set_device_offset(Handle(), XOffset, YOffset);
}
void TCairoSurface::GetDeviceOffset(double& XOffset, double& YOffset) const {
  cairo_surface_get_device_offset(Handle(), &XOffset, &YOffset);
}
void TCairoSurface::SetFallbackResolution(double XPixelsPerInch, double YPixelsPerInch) {
  cairo_surface_set_fallback_resolution(Handle(), XPixelsPerInch, YPixelsPerInch);
}
void TCairoSurface::GetFallbackResolution(double& XPixelsPerInch, double& YPixelsPerInch) const {
  cairo_surface_get_fallback_resolution(Handle(), &XPixelsPerInch, &YPixelsPerInch);
}
void TCairoSurface::CopyPage() {
  cairo_surface_copy_page(Handle());
}
void TCairoSurface::ShowPage() {
  cairo_surface_show_page(Handle());
}
bool TCairoSurface::HasShowTextGlyphs() const {
  return cairo_surface_has_show_text_glyphs(Handle()) != 0;
}

// cairo returns null for a surface without a device, which becomes an empty result. A device is
// only lent, so the wrapper adds its own reference.
std::optional<TCairoDevice> TCairoSurface::GetDevice() const {
  cairo_device_t* Device = cairo_surface_get_device(Handle());
  if (!Device) return std::nullopt;
  return TCairoDevice(Device, TAddRef{});
}

// Data is set to the surface's own storage and must not be freed; it is null when nothing is
// attached for the type.
void TCairoSurface::GetMimeData(const char* MimeType, const unsigned char** Data, unsigned long* Length) const {
  cairo_surface_get_mime_data(Handle(), MimeType, Data, Length);
}

// The bytes are not copied: they must stay valid until cairo calls Destroy with Closure. Unlike
// SetUserData, a failure is returned and not raised.
TCairoStatus TCairoSurface::SetMimeData(const char* MimeType, const unsigned char* Data, unsigned long Length,
                                        cairo_destroy_func_t Destroy, void* Closure) {
  return cairo_surface_set_mime_data(Handle(), MimeType, Data, Length, Destroy, Closure);
}

unsigned TCairoSurface::GetReferenceCount() const {
  return cairo_surface_get_reference_count(Handle());
}

// --- TImageSurface ---

TImageSurface::TImageSurface(cairo_format_t Format, int Width, int Height)
    : TCairoSurface(CheckedSurface(cairo_image_surface_create(Format, Width, Height),
                                   [&] {
                                     // Qualified because the constructor's parameter Format hides
                                     // the function of that name.
                                     return iw::Format(
                                         "Cannot create an image surface of %d x %d pixels (at most %d each way)",
                                         Width, Height, MaxImageSurfaceSize);
                                   }),
                    TAdopt{}) {}

// The base class already owns the handle when the type is checked. If this throws, the adopted
// reference is released with the base, and the caller must not release it again.
TImageSurface::TImageSurface(cairo_surface_t* Handle, TAdopt) : TCairoSurface(Handle, TAdopt{}) {
  if (GetType() != CAIRO_SURFACE_TYPE_IMAGE) throw EInvalidOperation("The surface is no image surface");
}

TImageSurface::TImageSurface(cairo_surface_t* Handle, TAddRef) : TCairoSurface(Handle, TAddRef{}) {
  if (GetType() != CAIRO_SURFACE_TYPE_IMAGE) throw EInvalidOperation("The surface is no image surface");
}

// The result shares the surface through a second reference. No pixels are copied, so drawing
// through either wrapper shows in both.
std::optional<TImageSurface> TImageSurface::FromSurface(const TCairoSurface& Surface) {
  if (Surface.GetType() != CAIRO_SURFACE_TYPE_IMAGE) return std::nullopt;
  return TImageSurface(Surface.Handle(), TAddRef{});
}

// The surface works directly in the caller's memory, which has to outlive it. Stride is the number
// of bytes from one row to the next.
TImageSurface TImageSurface::CreateForData(unsigned char* Data, cairo_format_t Format, int Width, int Height,
                                           int Stride) {
  return TImageSurface(
      CheckedSurface(cairo_image_surface_create_for_data(Data, Format, Width, Height, Stride),
                     [&] { return iw::Format("Cannot create an image surface of %d x %d pixels", Width, Height); }),
      TAdopt{});
}

// Reads the PNG head, checks the claimed size, then lets cairo decode with the head played back
// first. Failures of the source or the data come back as an empty result with the reason in
// Status, not as an exception.
std::optional<TImageSurface> TImageSurface::TryCreateFromPNGStream(const TCairoReadFunc& Read, TCairoStatus* Status) {
  TCairoStatus Dummy;
  // Lets the code below store the status without asking each time whether the caller wants it.
  TCairoStatus& Result = Status ? *Status : Dummy;
  TPngSource Source;
  Source.Read = &Read;
  // Read the head first; a source that fails or ends early counts as a read error.
  Source.Head.resize(PngHeadSize);
  size_t Got = 0;
  try {
    while (Got < PngHeadSize) {
      size_t N = Read(reinterpret_cast<unsigned char*>(Source.Head.data()) + Got, PngHeadSize - Got);
      if (N == 0 || N > PngHeadSize - Got) break;
      Got += N;
    }
  } catch (...) {
    // Bytes read before the exception are dropped, so the empty head fails the check below as a
    // read error.
    Got = 0;
  }
  // Cut to what really arrived; otherwise the zero bytes from the resize above would count as
  // data.
  Source.Head.resize(Got);
  Result = CheckPngHead(Source.Head);
  if (Result != CAIRO_STATUS_SUCCESS) return std::nullopt;
  // Source stays on the stack, as cairo reads the whole picture during this call.
  cairo_surface_t* Surface = cairo_image_surface_create_from_png_stream(&PngRead, &Source);
  Result = cairo_surface_status(Surface);
  if (Result != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(Surface);
    return std::nullopt;
  }
  return TImageSurface(Surface, TAdopt{});
}

std::optional<TImageSurface> TImageSurface::TryCreateFromPNGData(std::string_view Bytes, TCairoStatus* Status) {
  size_t Pos = 0;
  return TryCreateFromPNGStream(
      [&](unsigned char* Buffer, size_t Length) {
        // At the end of the data N becomes 0, which the reader takes as the end. With 30 bytes,
        // requests of 24 and 100 yield 24 and 6, and the next one 0.
        size_t N = std::min(Length, Bytes.size() - Pos);
        std::memcpy(Buffer, Bytes.data() + Pos, N);
        Pos += N;
        return N;
      },
      Status);
}

TImageSurface TImageSurface::CreateFromPNGStream(const TCairoReadFunc& Read) {
  TCairoStatus Status = CAIRO_STATUS_SUCCESS;
  auto Surface = TryCreateFromPNGStream(Read, &Status);
  if (!Surface) throw ECairoException(Status, "Cannot read the PNG picture");
  // Moved out of the optional, so the wrapper passes to the caller without a further copy.
  return std::move(*Surface);
}

TImageSurface TImageSurface::CreateFromPNGData(std::string_view Bytes) {
  TCairoStatus Status = CAIRO_STATUS_SUCCESS;
  auto Surface = TryCreateFromPNGData(Bytes, &Status);
  if (!Surface) throw ECairoException(Status, "Cannot read the PNG picture");
  return std::move(*Surface);
}

TImageSurface TImageSurface::CreateFromPNG(const std::string& FileName) {
  // The file may be no larger than the greatest permitted picture at four bytes per pixel.
  std::string Bytes = ReadFileBytes(FileName, size_t(MaxDecodedImagePixels) * 4);
  TCairoStatus Status = CAIRO_STATUS_SUCCESS;
  auto Surface = TryCreateFromPNGData(Bytes, &Status);
  if (!Surface) throw ECairoException(Status, Format("Cannot read the PNG picture \"%s\"", FileName));
  return std::move(*Surface);
}

TImageSurface TImageSurface::CreateFromSVG(const std::string& FileName, cairo_format_t Format, double Scale) {
  // The limit is 268435456 bytes, or 256 MiB, for the document text.
  return CreateFromSVGData(ReadFileBytes(FileName, size_t(1) << 28), Format, Scale);
}

// The picture is the document's size times Scale: 100 x 50 at Scale 2 gives a surface of 200 x 100
// pixels.
TImageSurface TImageSurface::CreateFromSVGData(std::string_view Bytes, cairo_format_t Format, double Scale) {
  TRsvgHandle Svg = TRsvgHandle::NewFromData(Bytes);
  double Width = 0, Height = 0;
  if (!Svg.GetDocumentSize(Width, Height)) throw ERsvgException("The SVG document gives no size");
  // The negated comparison below also catches NaN, for which every ordinary comparison is false.
  double W = Width * Scale, H = Height * Scale;
  // Decide on doubles first: a huge size must not wrap around on the way to integers.
  if (!(W >= 0 && H >= 0) || W > MaxImageSurfaceSize || H > MaxImageSurfaceSize ||
      W * H > double(MaxDecodedImagePixels))
    throw ECairoException(CAIRO_STATUS_INVALID_SIZE,
                          iw::Format("Cannot render an SVG picture of %.0f x %.0f pixels", W, H));
  TImageSurface Surface(Format, Round(W), Round(H));
  cairo_t* Cr = cairo_create(Surface.Handle());
  cairo_scale(Cr, Scale, Scale);
  // The viewport is in document units, since cairo_scale above already applies Scale; using W and
  // H here would scale twice.
  RsvgRectangle Viewport{0, 0, Width, Height};
  GError* Error = nullptr;
  bool Ok = RsvgLibrary().RenderDocument(Svg.Handle(), Cr, &Viewport, &Error);
  // The context's status has to be fetched before the context is destroyed. It is checked only
  // after librsvg's own failure, which carries the more telling message.
  TCairoStatus Status = cairo_status(Cr);
  cairo_destroy(Cr);
  if (!Ok) {
    // The text is copied first because g_clear_error frees it. Error may be null even on failure,
    // hence the fallback.
    std::string Message = Error ? Error->message : "librsvg failed";
    g_clear_error(&Error);
    throw ERsvgException("Cannot render the SVG picture: " + Message);
  }
  CheckCairoStatus(Status);
  Surface.Flush();
  return Surface;
}

// The memory belongs to the surface. Call Flush before using it and step from row to row by
// GetStride, not by the width.
unsigned char* TImageSurface::GetData() const {
  return cairo_image_surface_get_data(Handle());
}
cairo_format_t TImageSurface::GetFormat() const {
  return cairo_image_surface_get_format(Handle());
}
int TImageSurface::GetWidth() const {
  return cairo_image_surface_get_width(Handle());
}
int TImageSurface::GetHeight() const {
  return cairo_image_surface_get_height(Handle());
}
int TImageSurface::GetStride() const {
  return cairo_image_surface_get_stride(Handle());
}

// --- TPDFSurface, TSVGSurface ---

TPDFSurface::TPDFSurface(TCairoWriteFunc Write, double WidthInPoints, double HeightInPoints)
    : TCairoSurface(CreateDocumentSurface(&cairo_pdf_surface_create_for_stream, StreamSink(std::move(Write)),
                                          WidthInPoints, HeightInPoints, "Cannot create a PDF surface"),
                    TAdopt{}) {}

// Uses the stream function for files too, so cairo does not open the file itself; the bytes wait
// in the sink until the document is complete.
TPDFSurface::TPDFSurface(const std::string& FileName, double WidthInPoints, double HeightInPoints)
    : TCairoSurface(CreateDocumentSurface(&cairo_pdf_surface_create_for_stream, FileSink(FileName), WidthInPoints,
                                          HeightInPoints, "Cannot create a PDF surface"),
                    TAdopt{}) {}

// Has to come before any drawing on the current page, and counts for that page and the following
// ones.
void TPDFSurface::SetSize(double WidthInPoints, double HeightInPoints) {
  cairo_pdf_surface_set_size(Handle(), WidthInPoints, HeightInPoints);
}

// Must be called before anything is drawn on the surface.
void TPDFSurface::RestrictToVersion(cairo_pdf_version_t Version) {
  cairo_pdf_surface_restrict_to_version(Handle(), Version);
}

TSVGSurface::TSVGSurface(TCairoWriteFunc Write, double WidthInPoints, double HeightInPoints)
    : TCairoSurface(CreateDocumentSurface(&cairo_svg_surface_create_for_stream, StreamSink(std::move(Write)),
                                          WidthInPoints, HeightInPoints, "Cannot create an SVG surface"),
                    TAdopt{}) {}

TSVGSurface::TSVGSurface(const std::string& FileName, double WidthInPoints, double HeightInPoints)
    : TCairoSurface(CreateDocumentSurface(&cairo_svg_surface_create_for_stream, FileSink(FileName), WidthInPoints,
                                          HeightInPoints, "Cannot create an SVG surface"),
                    TAdopt{}) {}

void TSVGSurface::RestrictToVersion(cairo_svg_version_t Version) {
  cairo_svg_surface_restrict_to_version(Handle(), Version);
}

void TSVGSurface::SetDocumentUnit(cairo_svg_unit_t Unit) {
  cairo_svg_surface_set_document_unit(Handle(), Unit);
}

// --- TCairoPattern ---

TCairoPattern::TCairoPattern(cairo_pattern_t* Handle, TAdopt) : FHandle(Handle, TAdopt{}) {
  RequireHandle(Handle, "cairo pattern");
}

TCairoPattern::TCairoPattern(cairo_pattern_t* Handle, TAddRef) : FHandle(Handle, TAddRef{}) {
  RequireHandle(Handle, "cairo pattern");
}

// The pattern holds its own reference to the surface, so the wrapper passed in may go first.
TCairoPattern TCairoPattern::CreateForSurface(const TCairoSurface& Surface) {
  return TCairoPattern(cairo_pattern_create_for_surface(Surface.Handle()), TAdopt{});
}
TCairoPattern TCairoPattern::CreateLinear(double X0, double Y0, double X1, double Y1) {
  return TCairoPattern(cairo_pattern_create_linear(X0, Y0, X1, Y1), TAdopt{});
}
TCairoPattern TCairoPattern::CreateRadial(double CX0, double CY0, double Radius0, double CX1, double CY1,
                                          double Radius1) {
  return TCairoPattern(cairo_pattern_create_radial(CX0, CY0, Radius0, CX1, CY1, Radius1), TAdopt{});
}
TCairoPattern TCairoPattern::CreateRGB(double Red, double Green, double Blue) {
  return TCairoPattern(cairo_pattern_create_rgb(Red, Green, Blue), TAdopt{});
}
TCairoPattern TCairoPattern::CreateRGBA(double Red, double Green, double Blue, double Alpha) {
  return TCairoPattern(cairo_pattern_create_rgba(Red, Green, Blue, Alpha), TAdopt{});
}

TCairoStatus TCairoPattern::Status() const {
  return cairo_pattern_status(Handle());
}
void* TCairoPattern::GetUserData(const cairo_user_data_key_t* Key) const {
  return cairo_pattern_get_user_data(Handle(), Key);
}
void TCairoPattern::SetUserData(const cairo_user_data_key_t* Key, void* UserData, cairo_destroy_func_t Destroy) {
  CheckCairoStatus(cairo_pattern_set_user_data(Handle(), Key, UserData, Destroy));
}
cairo_pattern_type_t TCairoPattern::GetType() const {
  return cairo_pattern_get_type(Handle());
}
void TCairoPattern::AddColorStopRGB(double Offset, double Red, double Green, double Blue) {
  cairo_pattern_add_color_stop_rgb(Handle(), Offset, Red, Green, Blue);
}
void TCairoPattern::AddColorStopRGBA(double Offset, double Red, double Green, double Blue, double Alpha) {
  cairo_pattern_add_color_stop_rgba(Handle(), Offset, Red, Green, Blue, Alpha);
}
// An opaque colour takes the RGB form; any other keeps its alpha through the RGBA form.
void TCairoPattern::AddColorStop(double Offset, uint32_t Color) {
  TCairoColor C = SplitCairoColor(Color);
  if (C.Opaque)
    AddColorStopRGB(Offset, C.Red, C.Green, C.Blue);
  else
    AddColorStopRGBA(Offset, C.Red, C.Green, C.Blue, C.Alpha);
}
// The matrix leads from user space to pattern space, so it works inversely: a scale of 0.5 makes
// the pattern appear twice as large.
void TCairoPattern::SetMatrix(const TCairoMatrix& Matrix) {
  cairo_pattern_set_matrix(Handle(), &Matrix);
}
void TCairoPattern::GetMatrix(TCairoMatrix& Matrix) const {
  cairo_pattern_get_matrix(Handle(), &Matrix);
}
void TCairoPattern::SetExtend(cairo_extend_t Extend) {
  cairo_pattern_set_extend(Handle(), Extend);
}
cairo_extend_t TCairoPattern::GetExtend() const {
  return cairo_pattern_get_extend(Handle());
}
void TCairoPattern::SetFilter(cairo_filter_t Filter) {
  cairo_pattern_set_filter(Handle(), Filter);
}
cairo_filter_t TCairoPattern::GetFilter() const {
  return cairo_pattern_get_filter(Handle());
}

// Works for solid colours; other pattern types raise through the status check, as the gradient
// getters below do for a pattern of the wrong kind.
void TCairoPattern::GetRGBA(double& Red, double& Green, double& Blue, double& Alpha) const {
  CheckCairoStatus(cairo_pattern_get_rgba(Handle(), &Red, &Green, &Blue, &Alpha));
}

// Checked before wrapping, since Surface stays null when this is no surface pattern. cairo only
// lends the surface, so a reference is added.
TCairoSurface TCairoPattern::GetSurface() const {
  cairo_surface_t* Surface = nullptr;
  CheckCairoStatus(cairo_pattern_get_surface(Handle(), &Surface));
  return TCairoSurface(Surface, TAddRef{});
}

// Index runs from 0 to GetColorStopCount() - 1; one outside that range raises.
void TCairoPattern::GetColorStopRGBA(int Index, double& Offset, double& Red, double& Green, double& Blue,
                                     double& Alpha) const {
  CheckCairoStatus(cairo_pattern_get_color_stop_rgba(Handle(), Index, &Offset, &Red, &Green, &Blue, &Alpha));
}

int TCairoPattern::GetColorStopCount() const {
  int Count = 0;
  CheckCairoStatus(cairo_pattern_get_color_stop_count(Handle(), &Count));
  return Count;
}

void TCairoPattern::GetLinearPoints(double& X0, double& Y0, double& X1, double& Y1) const {
  CheckCairoStatus(cairo_pattern_get_linear_points(Handle(), &X0, &Y0, &X1, &Y1));
}

void TCairoPattern::GetRadialCircles(double& X0, double& Y0, double& R0, double& X1, double& Y1, double& R1) const {
  CheckCairoStatus(cairo_pattern_get_radial_circles(Handle(), &X0, &Y0, &R0, &X1, &Y1, &R1));
}

unsigned TCairoPattern::GetReferenceCount() const {
  return cairo_pattern_get_reference_count(Handle());
}

// --- TCairoDevice ---

TCairoDevice::TCairoDevice(cairo_device_t* Handle, TAdopt) : FHandle(Handle, TAdopt{}) {
  RequireHandle(Handle, "cairo device");
}
TCairoDevice::TCairoDevice(cairo_device_t* Handle, TAddRef) : FHandle(Handle, TAddRef{}) {
  RequireHandle(Handle, "cairo device");
}
cairo_device_type_t TCairoDevice::GetType() const {
  return cairo_device_get_type(Handle());
}
TCairoStatus TCairoDevice::Status() const {
  return cairo_device_status(Handle());
}
// The status must be looked at: only a successful call is to be paired with Release.
TCairoStatus TCairoDevice::Acquire() {
  return cairo_device_acquire(Handle());
}
void TCairoDevice::Release() {
  cairo_device_release(Handle());
}
void TCairoDevice::Flush() {
  cairo_device_flush(Handle());
}
void TCairoDevice::Finish() {
  cairo_device_finish(Handle());
}

// --- TRsvgHandle ---

TRsvgHandle::TRsvgHandle(RsvgHandle* Handle, TAdopt) : TGObject(Handle, TAdopt{}) {}
TRsvgHandle::TRsvgHandle(RsvgHandle* Handle, TAddRef) : TGObject(Handle, TAddRef{}) {}

// Reads the document from memory and raises with librsvg's message if that fails.
TRsvgHandle TRsvgHandle::NewFromData(std::string_view Bytes) {
  GError* Error = nullptr;
  RsvgHandle* Handle = RsvgLibrary().NewFromData(reinterpret_cast<const guint8*>(Bytes.data()), Bytes.size(), &Error);
  if (!Handle) {
    std::string Message = Error ? Error->message : "no SVG document";
    g_clear_error(&Error);
    throw ERsvgException("Cannot read the SVG document: " + Message);
  }
  // Does nothing when Error is null, as it normally is after success.
  g_clear_error(&Error);
  TRsvgHandle Result(Handle, TAdopt{});
  // Fixes how physical units turn into pixels, so a width of 1in counts as 96. It has to be set
  // before GetDocumentSize is asked.
  Result.SetDpi(96);
  return Result;
}

void TRsvgHandle::SetDpi(double Dpi) {
  RsvgLibrary().SetDpi(Handle(), Dpi);
}

// Prefers the size librsvg can express in pixels and otherwise falls back on the viewBox: a
// document without a fixed size but with the viewBox "0 0 24 24" gives 24 x 24. A result of true
// does not promise a size above 0, so RenderSvgToSurface tests that itself.
bool TRsvgHandle::GetDocumentSize(double& Width, double& Height) const {
  Width = Height = 0;
  const TRsvgLibrary& Rsvg = RsvgLibrary();
  if (Rsvg.GetIntrinsicSizeInPixels(Handle(), &Width, &Height)) return true;
  gboolean HasViewBox = FALSE;
  RsvgRectangle ViewBox{0, 0, 0, 0};
  // The null arguments leave out width and height, which were just found to give no pixel size.
  Rsvg.GetIntrinsicDimensions(Handle(), nullptr, nullptr, nullptr, nullptr, &HasViewBox, &ViewBox);
  if (!HasViewBox) return false;
  Width = ViewBox.width;
  Height = ViewBox.height;
  return true;
}

// Only counts the start; each call is meant to be balanced by one of EndGraphicsLibraries.
void StartGraphicsLibraries() {
  // librsvg is opened by the first SVG document, and registers its types as GLib's are, safely
  // from any thread.
  GraphicsStarts.fetch_add(1);
}

void EndGraphicsLibraries() {
  // librsvg 2.54 and GLib keep nothing that has to be released by hand.
  int Old = GraphicsStarts.load();
  // Lowers the count by one but not below 0. A failed exchange reloads Old, so if two threads end
  // a count of 1, one sets 0 and the other sees 0 and stops.
  while (Old > 0 && !GraphicsStarts.compare_exchange_weak(Old, Old - 1)) {
  }
}

bool GraphicsLibrariesStarted() {
  return GraphicsStarts.load() > 0;
}

}  // namespace iw
