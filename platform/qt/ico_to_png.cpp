// Build-time helper: writes every image of an .ico file as
// <dir>/<w>x<h>/apps/<name>.png, the layout of an icon theme.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: ico_to_png ICON.ico THEME_DIR NAME\n");
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    int written = 0;
    // The reader starts on the first image, so the loop reads before it jumps; jumping first would
    // skip that image.
    do {
        const QImage image = reader.read();
        if (image.isNull()) break;
        const QString size = QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
        const QString dir = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/") + size + QStringLiteral("/apps");
        // Saving does not create folders, so the path must exist first.
        QDir().mkpath(dir);
        // The path depends only on size and name: a second 32x32 image replaces the first, yet
        // both are counted.
        if (!image.save(dir + QStringLiteral("/") + QString::fromLocal8Bit(argv[3]) + QStringLiteral(".png"))) break;
        ++written;
    } while (reader.jumpToNextImage());
    // One written image is enough for status 0, even if a later one ended the loop early.
    if (written == 0) {
        std::fprintf(stderr, "ico_to_png: no image read from %s: %s\n", argv[1],
                     qPrintable(reader.errorString()));
        return 1;
    }
    return 0;
}
