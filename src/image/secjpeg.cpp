#include "secjpeg.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

#include <QFileDevice>
#include <QIODevice>

namespace {

// The codec reads and writes the file in blocks of this size.
constexpr size_t kBufferSize = 4096;
// What the decoder may allocate for one picture (a progressive file keeps all its coefficients).
constexpr long kMaxCodecMemory = 1L << 30;
// Real progressive files have a dozen scans or so; a crafted one with thousands would make the decoder
// pass over the whole picture thousands of times.
constexpr int kMaxScans = 500;

// The codec's fatal errors leave it by a jump back to the read or write that called it, never by an
// exception through its C frames. Warnings and trace messages are dropped: a damaged but readable
// file is not an error to the member.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void ErrorExit(j_common_ptr codec)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(codec->err)->jump, 1);
}

void DropMessage(j_common_ptr) {}

void CheckScanCount(j_common_ptr codec)
{
    if (codec->is_decompressor && reinterpret_cast<j_decompress_ptr>(codec)->input_scan_number > kMaxScans) {
        ERREXIT(codec, JERR_NOT_COMPILED); // any code ends the read; its text is never shown
    }
}

void InstallErrorManager(ErrorManager& manager, jpeg_common_struct& codec)
{
    codec.err = jpeg_std_error(&manager.pub);
    manager.pub.error_exit = ErrorExit;
    manager.pub.output_message = DropMessage;
}

// --- Reading from the file object.
struct Source {
    jpeg_source_mgr pub;
    QIODevice* file;
    JOCTET* buffer;
    bool startOfFile;
};

void InitSource(j_decompress_ptr codec)
{
    reinterpret_cast<Source*>(codec->src)->startOfFile = true;
}

boolean FillInputBuffer(j_decompress_ptr codec)
{
    auto* source = reinterpret_cast<Source*>(codec->src);
    qint64 count = source->file->read(reinterpret_cast<char*>(source->buffer), qint64(kBufferSize));
    if (count <= 0) {
        if (source->startOfFile) {
            ERREXIT(codec, JERR_INPUT_EMPTY);
        }
        // A file cut short: an end-of-image marker lets the decoder finish the picture.
        WARNMS(codec, JWRN_JPEG_EOF);
        source->buffer[0] = JOCTET(0xFF);
        source->buffer[1] = JOCTET(JPEG_EOI);
        count = 2;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = size_t(count);
    source->startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr codec, long count)
{
    if (count <= 0) {
        return;
    }
    jpeg_source_mgr* source = codec->src;
    while (count > long(source->bytes_in_buffer)) {
        count -= long(source->bytes_in_buffer);
        (void)(*source->fill_input_buffer)(codec);
    }
    source->next_input_byte += size_t(count);
    source->bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

void AttachSource(j_decompress_ptr codec, QIODevice& file)
{
    auto* source = static_cast<Source*>(
        (*codec->mem->alloc_small)(reinterpret_cast<j_common_ptr>(codec), JPOOL_PERMANENT, sizeof(Source)));
    source->buffer = static_cast<JOCTET*>(
        (*codec->mem->alloc_small)(reinterpret_cast<j_common_ptr>(codec), JPOOL_PERMANENT, kBufferSize));
    source->file = &file;
    source->startOfFile = true;
    source->pub.init_source = InitSource;
    source->pub.fill_input_buffer = FillInputBuffer;
    source->pub.skip_input_data = SkipInputData;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = TermSource;
    source->pub.bytes_in_buffer = 0;
    source->pub.next_input_byte = nullptr;
    codec->src = &source->pub;
}

// --- Writing to the file object. A block the file does not take ends the write with failure.
struct Destination {
    jpeg_destination_mgr pub;
    QIODevice* file;
    JOCTET* buffer;
};

void InitDestination(j_compress_ptr codec)
{
    auto* destination = reinterpret_cast<Destination*>(codec->dest);
    destination->buffer = static_cast<JOCTET*>(
        (*codec->mem->alloc_small)(reinterpret_cast<j_common_ptr>(codec), JPOOL_IMAGE, kBufferSize));
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = kBufferSize;
}

boolean EmptyOutputBuffer(j_compress_ptr codec)
{
    auto* destination = reinterpret_cast<Destination*>(codec->dest);
    if (destination->file->write(reinterpret_cast<const char*>(destination->buffer), qint64(kBufferSize)) !=
        qint64(kBufferSize)) {
        ERREXIT(codec, JERR_FILE_WRITE);
    }
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = kBufferSize;
    return TRUE;
}

void TermDestination(j_compress_ptr codec)
{
    auto* destination = reinterpret_cast<Destination*>(codec->dest);
    const qint64 count = qint64(kBufferSize - destination->pub.free_in_buffer);
    if (count > 0 &&
        destination->file->write(reinterpret_cast<const char*>(destination->buffer), count) != count) {
        ERREXIT(codec, JERR_FILE_WRITE);
    }
    auto* fileDevice = qobject_cast<QFileDevice*>(destination->file);
    if (fileDevice && !fileDevice->flush()) {
        ERREXIT(codec, JERR_FILE_WRITE);
    }
}

void AttachDestination(j_compress_ptr codec, QIODevice& file)
{
    auto* destination = static_cast<Destination*>((*codec->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(codec), JPOOL_PERMANENT, sizeof(Destination)));
    destination->file = &file;
    destination->buffer = nullptr;
    destination->pub.init_destination = InitDestination;
    destination->pub.empty_output_buffer = EmptyOutputBuffer;
    destination->pub.term_destination = TermDestination;
    codec->dest = &destination->pub;
}

// The codec objects live on the heap so that nothing the jump skips back over is a local that
// changed after setjmp; their destructors release the codec however the read or write ends.
struct Decoder {
    jpeg_decompress_struct info{};
    ErrorManager error{};
    jpeg_progress_mgr scans{};
    SECBlock row;
    ~Decoder() { jpeg_destroy_decompress(&info); }
};

struct Encoder {
    jpeg_compress_struct info{};
    ErrorManager error{};
    SECBlock row;
    ~Encoder() { jpeg_destroy_compress(&info); }
};

uint8_t MultiplyInk(int a, int b)
{
    return uint8_t((a * b + 127) / 255);
}

// CMYK rows to blue, green, red. Files with an Adobe marker store their inks inverted (255 = none),
// which is how nearly every CMYK JPEG is written.
void CmykToBgr(const uint8_t* cmyk, uint8_t* bgr, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        const int c = inverted ? cmyk[0] : 255 - cmyk[0];
        const int m = inverted ? cmyk[1] : 255 - cmyk[1];
        const int y = inverted ? cmyk[2] : 255 - cmyk[2];
        const int k = inverted ? cmyk[3] : 255 - cmyk[3];
        bgr[0] = MultiplyInk(y, k);
        bgr[1] = MultiplyInk(m, k);
        bgr[2] = MultiplyInk(c, k);
    }
}

} // namespace

SECJpeg::SECJpeg() : m_quantizeOnRead(m_quantizeOnReadColors != 0) {}

bool SECJpeg::ReadBody(QIODevice& file, const SECProgress& progress)
{
    const auto codec = std::make_unique<Decoder>();
    jpeg_decompress_struct& info = codec->info;
    InstallErrorManager(codec->error, *reinterpret_cast<jpeg_common_struct*>(&info));
    if (setjmp(codec->error.jump)) {
        Reset();
        return false;
    }
    jpeg_create_decompress(&info);
    codec->scans.progress_monitor = CheckScanCount;
    info.progress = &codec->scans;
    AttachSource(&info, file);
    jpeg_read_header(&info, TRUE);

    const bool quantize = m_quantizeOnRead && m_quantizeOnReadColors != 0;
    bool cmyk = false;
    const bool greyFile = info.jpeg_color_space == JCS_GRAYSCALE;
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        info.out_color_space = quantize ? JCS_GRAYSCALE : JCS_EXT_BGR;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        info.out_color_space = quantize ? JCS_RGB : JCS_EXT_BGR;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        if (quantize) {
            return false;
        }
        info.out_color_space = JCS_CMYK;
        cmyk = true;
        break;
    default:
        return false;
    }
    if (!IsAcceptableSize(info.image_width, info.image_height)) {
        return false;
    }
    if (quantize) {
        info.quantize_colors = TRUE;
        info.desired_number_of_colors = 256;
    }
    info.mem->max_memory_to_use = kMaxCodecMemory;
    jpeg_start_decompress(&info);

    const int width = int(info.output_width);
    const int height = int(info.output_height);
    if (!Allocate(width, height, quantize ? 8 : 24)) {
        return false;
    }
    if (cmyk && !codec->row.Allocate(size_t(width) * 4)) {
        return false;
    }
    // The decoder delivers the top row first; it goes straight to its place in the bottom-up rows.
    // A greyscale file widened to 24 bits is read without progress reports (so it cannot be
    // abandoned half way either); every other file reports every twentieth of its rows.
    const bool reportProgress = progress.IsSet() && !(greyFile && !quantize);
    const int step = std::max(1, int(std::lround(height * 0.05)));
    while (info.output_scanline < info.output_height) {
        const int r = int(info.output_scanline);
        if (reportProgress && r % step == 0) {
            progress.Report(int(int64_t(r) * 100 / height));
        }
        uint8_t* target = Row(height - 1 - r);
        JSAMPROW row = cmyk ? codec->row.Data() : target;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) {
            return false;
        }
        if (cmyk) {
            CmykToBgr(row, target, width, info.saw_Adobe_marker);
        }
    }
    if (quantize) {
        const int colors = std::min(info.actual_number_of_colors, 256);
        const bool grey = info.out_color_components == 1;
        for (int i = 0; i < colors; ++i) {
            const uint8_t red = info.colormap[0][i];
            const uint8_t green = grey ? red : info.colormap[1][i];
            const uint8_t blue = grey ? red : info.colormap[2][i];
            m_colorTable[size_t(i)] = {blue, green, red, 0};
        }
        m_colorCount = 256;
    }
    jpeg_finish_decompress(&info);
    return true;
}

bool SECJpeg::WriteBody(QIODevice& file)
{
    if (m_pixels.IsEmpty() || IsCompressed() || !AlignRows()) {
        return false;
    }
    const auto codec = std::make_unique<Encoder>();
    jpeg_compress_struct& info = codec->info;
    InstallErrorManager(codec->error, *reinterpret_cast<jpeg_common_struct*>(&info));
    if (setjmp(codec->error.jump)) {
        return false;
    }
    jpeg_create_compress(&info);
    AttachDestination(&info, file);
    info.image_width = JDIMENSION(m_width);
    info.image_height = JDIMENSION(m_height);
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, m_quality, TRUE);
    info.smoothing_factor = std::clamp(m_smoothing, 0, 100);
    info.optimize_coding = m_optimizeCoding ? TRUE : FALSE;
    info.arith_code = m_arithmeticCoding ? TRUE : FALSE;
    info.dct_method = JDCT_ISLOW;
    info.restart_interval = 0;
    info.scan_info = nullptr;
    info.num_scans = 0;
    jpeg_start_compress(&info, TRUE);

    const bool direct = m_bitsPerPixel == 24;
    if (!direct && !codec->row.Allocate(size_t(m_width) * 3)) {
        return false;
    }
    // Rows go to the encoder top row first, straight from the bottom-up rows; other depths are
    // expanded through the colour table (or their masks) into a scratch row.
    while (info.next_scanline < info.image_height) {
        const int y = m_height - 1 - int(info.next_scanline);
        JSAMPROW row = direct ? Row(y) : codec->row.Data();
        if (!direct) {
            uint8_t* out = row;
            if (m_bitsPerPixel == 8) {
                const uint8_t* in = Row(y);
                for (int x = 0; x < m_width; ++x, out += 3) {
                    const SECRgbQuad& entry = m_colorTable[in[x]];
                    out[0] = entry.blue;
                    out[1] = entry.green;
                    out[2] = entry.red;
                }
            } else {
                for (int x = 0; x < m_width; ++x, out += 3) {
                    const SECRgbQuad colour = ColorAt(x, y);
                    out[0] = colour.blue;
                    out[1] = colour.green;
                    out[2] = colour.red;
                }
            }
        }
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}
