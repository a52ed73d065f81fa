// SPDX-License-Identifier: GPL-3.0-or-later
#include "jpegcodec.h"

#include <QColorSpace>
#include <QIODevice>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jpeglib.h>
// After jpeglib.h, which it needs; the warning codes of a cut.
#include <jerror.h>

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// the call that started the work. Nothing with a destructor may live between the two points.
struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    // The data ended (or a marker came) before the picture did; libjpeg goes on with empty
    // blocks, which repeat the last colour decoded.
    bool cutShort = false;
    // Rows are being given out: a picture of several scans (progressive) has been read whole
    // before, and a cut there lowers the quality of every row rather than ending the rows.
    bool givingRows = false;
    // The first output row decoded from such empty blocks at the latest; -1 when not known.
    int emptyFromRow = -1;
};

void leave(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

// A corrupt but decodable file warns on every block; the warnings are not worth printing, but a
// cut is noted.
void noteCut(j_common_ptr info, int level)
{
    auto *errors = reinterpret_cast<ErrorManager *>(info->err);
    const int code = info->err->msg_code;
    if (level >= 0 || (code != JWRN_JPEG_EOF && code != JWRN_HIT_MARKER) || errors->cutShort)
        return;
    errors->cutShort = true;
    if (!info->is_decompressor || !errors->givingRows)
        return;
    const auto *decompress = reinterpret_cast<j_decompress_ptr>(info);
#if JPEG_LIB_VERSION >= 70
    const int rowsPerBand = decompress->max_v_samp_factor * decompress->min_DCT_v_scaled_size;
#else
    const int rowsPerBand = decompress->max_v_samp_factor * decompress->min_DCT_scaled_size;
#endif
    // Smooth upsampling decodes a band of rows ahead of the rows it gives out.
    errors->emptyFromRow = int(decompress->output_scanline) + 2 * rowsPerBand;
}

jpeg_error_mgr *errorManager(ErrorManager *errors)
{
    jpeg_error_mgr *base = jpeg_std_error(&errors->base);
    base->error_exit = leave;
    base->emit_message = noteCut;
    return base;
}

// A source that reads a device a buffer at a time. Where the device ends, it warns as libjpeg's
// own sources do and gives an end marker, so that a file cut short decodes as far as it goes.
struct DeviceSource
{
    jpeg_source_mgr base;
    QIODevice *device;
    JOCTET buffer[64 * 1024];
};

void startSource(j_decompress_ptr) { }

boolean fillBuffer(j_decompress_ptr info)
{
    auto *source = reinterpret_cast<DeviceSource *>(info->src);
    qint64 got = source->device->read(
        reinterpret_cast<char *>(source->buffer), qint64(sizeof(source->buffer)));
    if (got <= 0) {
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = JOCTET(0xFF);
        source->buffer[1] = JOCTET(JPEG_EOI);
        got = 2;
    }
    source->base.next_input_byte = source->buffer;
    source->base.bytes_in_buffer = size_t(got);
    return TRUE;
}

void skipData(j_decompress_ptr info, long count)
{
    jpeg_source_mgr *source = info->src;
    while (count > long(source->bytes_in_buffer)) {
        count -= long(source->bytes_in_buffer);
        fillBuffer(info);
    }
    if (count > 0) {
        source->next_input_byte += count;
        source->bytes_in_buffer -= size_t(count);
    }
}

void endSource(j_decompress_ptr) { }

// Sets the decoder's source: `device` when given, `file` otherwise.
void setSource(jpeg_decompress_struct *info, const QByteArray &file, DeviceSource *device)
{
    if (!device) {
        jpeg_mem_src(info, reinterpret_cast<const unsigned char *>(file.constData()),
            static_cast<unsigned long>(file.size()));
        return;
    }
    device->base.init_source = startSource;
    device->base.fill_input_buffer = fillBuffer;
    device->base.skip_input_data = skipData;
    device->base.resync_to_restart = jpeg_resync_to_restart;
    device->base.term_source = endSource;
    device->base.next_input_byte = nullptr;
    device->base.bytes_in_buffer = 0;
    info->src = &device->base;
}

// Decodes into `image` (allocated here, once the output size is known), and the embedded ICC
// profile into `profile`; false on a fatal error.
bool decodeInto(jpeg_decompress_struct *info, ErrorManager *errors, const QByteArray &file,
    DeviceSource *device, int reduction, QImage *image, QByteArray *profile)
{
    if (setjmp(errors->jump))
        return false;
    setSource(info, file, device);
    // The profile is stored in APP2 markers, split into pieces of up to 64 KB.
    jpeg_save_markers(info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(info, TRUE);
    JOCTET *iccData = nullptr;
    unsigned int iccLength = 0;
    if (jpeg_read_icc_profile(info, &iccData, &iccLength)) {
        *profile = QByteArray(reinterpret_cast<const char *>(iccData), int(iccLength));
        std::free(iccData);
    }
    if (info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK)
        return false;
    const bool gray = info->num_components == 1;
    info->out_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    info->scale_num = 1;
    info->scale_denom = static_cast<unsigned int>(reduction);
    jpeg_calc_output_dimensions(info);
    *image = QImage(int(info->output_width), int(info->output_height),
        gray ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (image->isNull())
        return false;
    jpeg_start_decompress(info);
    errors->givingRows = true;
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = image->scanLine(int(info->output_scanline));
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    return true;
}

bool encodeInto(jpeg_compress_struct *info, ErrorManager *errors, const QImage &pixels, int quality,
    unsigned char **buffer, unsigned long *size)
{
    if (setjmp(errors->jump))
        return false;
    jpeg_mem_dest(info, buffer, size);
    info->image_width = JDIMENSION(pixels.width());
    info->image_height = JDIMENSION(pixels.height());
    const bool gray = pixels.format() == QImage::Format_Grayscale8;
    info->input_components = gray ? 1 : 3;
    info->in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(info);
    jpeg_set_quality(info, qBound(1, quality, 100), TRUE);
    // Huffman tables made for the picture: a tenth smaller for a second pass over coefficients
    // that are in memory already.
    info->optimize_coding = TRUE;
    jpeg_start_compress(info, TRUE);
    while (info->next_scanline < info->image_height) {
        auto row = const_cast<JSAMPROW>(pixels.constScanLine(int(info->next_scanline)));
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

} // namespace

namespace {

QImage decodeFrom(const QByteArray &file, QIODevice *device, int reduction, bool *cutShort)
{
    QImage image;
    QByteArray profile;
    std::unique_ptr<DeviceSource> source;
    if (device) {
        source = std::make_unique<DeviceSource>();
        source->device = device;
    }
    jpeg_decompress_struct info {};
    ErrorManager errors {};
    info.err = errorManager(&errors);
    jpeg_create_decompress(&info);
    const bool decoded
        = decodeInto(&info, &errors, file, source.get(), reduction, &image, &profile);
    jpeg_destroy_decompress(&info);
    if (cutShort)
        *cutShort = decoded && errors.cutShort;
    if (!decoded)
        return QImage();
    // Where nothing was read the page stays white, as paper does, rather than a smear of the
    // last colour decoded.
    if (errors.cutShort && errors.emptyFromRow >= 0) {
        for (int y = errors.emptyFromRow; y < image.height(); ++y)
            std::memset(image.scanLine(y), 0xFF, size_t(image.bytesPerLine()));
    }
    // Qt reads the profiles it can use (RGB ones); others leave the colour space unset.
    if (!profile.isEmpty())
        image.setColorSpace(QColorSpace::fromIccProfile(profile));
    return image;
}

} // namespace

QImage decodeJpeg(const QByteArray &file, int reduction, bool *cutShort)
{
    return decodeFrom(file, nullptr, reduction, cutShort);
}

QImage decodeJpeg(QIODevice *device, int reduction, bool *cutShort)
{
    return device ? decodeFrom(QByteArray(), device, reduction, cutShort) : QImage();
}

JpegHeader readJpegHeader(const QByteArray &file)
{
    JpegHeader header;
    jpeg_decompress_struct info {};
    ErrorManager errors {};
    info.err = errorManager(&errors);
    jpeg_create_decompress(&info);
    if (!setjmp(errors.jump)) {
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(file.constData()),
            static_cast<unsigned long>(file.size()));
        jpeg_read_header(&info, TRUE);
        header.size = QSize(int(info.image_width), int(info.image_height));
        header.components = info.num_components;
    }
    jpeg_destroy_decompress(&info);
    return header;
}

QByteArray encodeJpeg(const QImage &pixels, int quality)
{
    if (pixels.format() != QImage::Format_Grayscale8 && pixels.format() != QImage::Format_RGB888)
        return QByteArray();
    jpeg_compress_struct info {};
    ErrorManager errors {};
    info.err = errorManager(&errors);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    const bool encoded = encodeInto(&info, &errors, pixels, quality, &buffer, &size);
    jpeg_destroy_compress(&info);
    QByteArray bytes;
    if (encoded && buffer)
        bytes = QByteArray(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}
