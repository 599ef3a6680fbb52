// The box file reader: the bytes of a file as a box is opened (frame scan, then each value with the
// registered record adapters), and the same bytes as one frame's value without its checksum, so
// that the value decoder is reached without a valid CRC. A value that decodes writes bytes that
// read and write back to themselves.
#include "fuzz_support.h"
#include "shared/core/vn_error.h"
#include "shared/models/produto_grupo.h"
#include "shared/store/box_codec.h"

using namespace vn;

namespace {

const BoxAdapterRegistry &adapters()
{
    static const BoxAdapterRegistry registry = [] {
        BoxAdapterRegistry r;
        r.registerAdapter(std::make_shared<ProdutoGrupoAdapter>());
        return r;
    }();
    return registry;
}

void readValue(QByteArrayView bytes)
{
    BoxValue value;
    try {
        BoxReader reader(bytes, &adapters());
        value = reader.readValue();
    } catch (const Error &) {
        return;
    }
    // Records without == compare by identity: the written bytes are compared instead.
    BoxWriter writer(&adapters());
    writer.writeValue(value);
    const QByteArray written = writer.bytes().toByteArray();
    BoxReader again(written, &adapters());
    const BoxValue reread = again.readValue();
    fuzz::check(again.remaining() == 0, "a written value is read to its last byte");
    BoxWriter rewriter(&adapters());
    rewriter.writeValue(reread);
    fuzz::check(rewriter.bytes() == QByteArrayView(written),
        "a decoded value writes the same bytes after a round trip");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray file = fuzz::bytesOf(data, size);
    BoxFrameScanner scanner(file);
    BoxFrame frame;
    try {
        while (scanner.next(frame)) {
            fuzz::check(frame.offset >= 0 && frame.offset + frame.length <= file.size(),
                "a frame lies inside the file");
            if (!frame.isDeletion()) {
                BoxReader reader(frame.value, &adapters());
                reader.readValue();
            }
        }
        fuzz::check(scanner.offset() <= file.size(), "the scan stops inside the file");
    } catch (const Error &) { }
    readValue(file);
    return 0;
}
