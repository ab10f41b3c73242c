#include "OggVorbisWriter.h"

#include <vorbis/vorbisenc.h>

#include <cstdlib>

namespace content {

std::string EncodeOggVorbis(const Pcm& pcm, float quality) {
    std::string out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, pcm.sampleRate, quality) != 0) {
        vorbis_info_clear(&vi);
        return {};
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "riffline-content");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // A fixed serial keeps the output identical for identical input, so unchanged packs keep their hash.
    ogg_stream_init(&os, 0x52464C4E);
    ogg_page og;
    ogg_packet op;
    auto writePage = [&] {
        out.append(reinterpret_cast<const char*>(og.header), og.header_len);
        out.append(reinterpret_cast<const char*>(og.body), og.body_len);
    };
    {
        ogg_packet header, comments, codebooks;
        vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comments);
        ogg_stream_packetin(&os, &codebooks);
        while (ogg_stream_flush(&os, &og) != 0) writePage();
    }
    const long frames = static_cast<long>(pcm.interleaved.size() / 2);
    const long chunk = 4096;
    bool eos = false;
    for (long at = 0; !eos;) {
        long count = std::min(chunk, frames - at);
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(count));
            for (long i = 0; i < count; ++i) {
                buffer[0][i] = pcm.interleaved[2 * (at + i)];
                buffer[1][i] = pcm.interleaved[2 * (at + i) + 1];
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(count));
            at += count;
        } else {
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    writePage();
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        if (count <= 0 && !eos) {
            // Everything is written; flush whatever remains.
            while (ogg_stream_flush(&os, &og) != 0) writePage();
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

}  // namespace content
