/*
 * Runs outside programs on an MP4 file and reads back what they report. RunProgram starts a
 * process, waits up to 10 s for it to start and 5 minutes for it to end, and collects its exit
 * code and both outputs as UTF-8. FfProbe parses ffprobe's key=value lines into tags and frame
 * counts. GstDecode decodes through a GStreamer pipeline into raw files and counts pictures and
 * samples from their sizes. TopLevelBoxes walks the file's box headers with no library at all.
 */
#include "OutsideReaders.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <fstream>

namespace quennel_test {
namespace {

struct Run {
    // False when the program did not start within the wait; the other fields then keep these
    // values.
    bool started = false;
    int exitCode = -1;
    QString out, err;
};

Run RunProgram(const QString &program, const QStringList &args)
{
    Run run;
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return run;
    run.started = true;
    p.waitForFinished(300000);
    // A crash gives -1, so it never passes for a clean exit with code 0.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

} // namespace

std::string MissingReaders()
{
    std::string missing;
    // Programs are checked first, with the names collected with a leading space each, e.g. "
    // ffprobe gst-launch-1.0".
    for (const char *program : {"ffprobe", "gst-launch-1.0", "gst-inspect-1.0"})
        if (QStandardPaths::findExecutable(program).isEmpty())
            missing += std::string(" ") + program;
    // If a program is missing, this answers at once, because the element checks below need
    // gst-inspect-1.0.
    if (!missing.empty())
        return missing;
    // gst-inspect-1.0 exits non-zero for an element it does not know, and the element is then
    // listed as missing.
    for (const char *element : {"qtdemux", "avdec_h264", "avdec_aac"})
        if (RunProgram("gst-inspect-1.0", {element}).exitCode != 0)
            missing += std::string(" GStreamer ") + element;
    return missing;
}

ProbeResult FfProbe(const std::string &path)
{
    ProbeResult r;
    // -count_frames makes ffprobe decode every frame to fill nb_read_frames. default=nw=1 drops
    // the section wrappers and leaves one key=value per line.
    const Run run = RunProgram("ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                                           "stream=codec_type,codec_tag_string,nb_read_frames:format=duration", "-of",
                                           "default=nw=1", QString::fromStdString(path)});
    // ran is true only for a program that started and exited with 0.
    r.ran = run.started && run.exitCode == 0;
    r.errors = run.err.toStdString();
    QString type;
    for (const QString &line : run.out.split('\n', Qt::SkipEmptyParts)) {
        // section keeps everything after the first '=' as the value.
        const QString key = line.section('=', 0, 0), value = line.section('=', 1);
        // The type seen last routes the tag and frame count, which relies on each stream's
        // codec_type line coming first. codec_type=video followed by codec_tag_string=avc1 sets
        // videoTag.
        if (key == "codec_type")
            type = value;
        else if (key == "codec_tag_string")
            (type == "video" ? r.videoTag : r.audioTag) = value.toStdString();
        else if (key == "nb_read_frames")
            (type == "video" ? r.videoFrames : r.audioFrames) = value.toInt();
        else if (key == "duration")
            r.duration = value.toDouble();
    }
    return r;
}

GstResult GstDecode(const std::string &path, bool sound, int width, int height)
{
    // The decoded pictures and sound go to files beside the input, whose
    // sizes count them.
    const QString pictures = QString::fromStdString(path) + ".yuv";
    const QString samples = QString::fromStdString(path) + ".pcm";
    QStringList args = {"filesrc",
                        "location=" + QString::fromStdString(path),
                        "!",
                        "qtdemux",
                        "name=d",
                        "d.video_0",
                        "!",
                        "queue",
                        "!",
                        "avdec_h264",
                        "!",
                        "videoconvert",
                        "!",
                        "video/x-raw,format=I420",
                        "!",
                        "filesink",
                        "location=" + pictures};
    if (sound)
        args << QStringList{"d.audio_0",
                            "!",
                            "queue",
                            "!",
                            "avdec_aac",
                            "!",
                            "audioconvert",
                            "!",
                            "audio/x-raw,format=S16LE,channels=1",
                            "!",
                            "filesink",
                            "location=" + samples};
    const Run run = RunProgram("gst-launch-1.0", args);
    GstResult r;
    // ran only says the process started; exitCode tells whether the pipeline succeeded.
    r.ran = run.started;
    r.exitCode = run.exitCode;
    for (const QString &line : (run.out + run.err).split('\n', Qt::SkipEmptyParts))
        if (line.contains("WARNING") || line.contains("ERROR"))
            r.problems += line.toStdString() + "\n";
    // One I420 picture takes w*h*3/2 bytes, 345600 for 640x360. A zero size leaves pictures at 0.
    const qint64 pictureBytes = qint64(width) * height * 3 / 2;
    if (pictureBytes > 0)
        r.pictures = int(QFileInfo(pictures).size() / pictureBytes);
    // S16LE mono means two bytes per sample; QFileInfo gives 0 for a file that was never written.
    r.soundSamples = QFileInfo(samples).size() / 2;
    // Both files are removed, so the next call beside the same input starts from nothing.
    QFile::remove(pictures);
    QFile::remove(samples);
    return r;
}

std::vector<std::string> TopLevelBoxes(const std::string &path)
{
    std::vector<std::string> types;
    std::ifstream in(path, std::ios::binary);
    in.seekg(0, std::ios::end);
    const uint64_t end = uint64_t(in.tellg());
    for (uint64_t at = 0; at + 8 <= end;) {
        unsigned char head[16] = {};
        in.seekg(std::streamoff(at));
        in.read(reinterpret_cast<char *>(head), 16);
        // Each box starts with a 32-bit big-endian size and four type bytes. A size of 1 means a
        // 64-bit size follows in bytes 8 to 15.
        uint64_t size = uint64_t(head[0]) << 24 | uint64_t(head[1]) << 16 | uint64_t(head[2]) << 8 | head[3];
        if (size == 1) {
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = size << 8 | head[i];
        }
        // A size of 0 (box to the end of file), a size under 8, or a box running past the end
        // stops the walk, so a cut last box is left out.
        if (size < 8 || at + size > end)
            break;
        types.emplace_back(reinterpret_cast<const char *>(head + 4), 4);
        at += size;
    }
    return types;
}

} // namespace quennel_test
