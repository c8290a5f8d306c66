// Makes the picture libraries the program installs: the image library
// ("Images": categories of pictures, hint files and the keyword index
// "clipartidx.db") and the legacy icon library ("Icons": .ico files of 16, 32
// and 48 pixels). Everything is drawn here with QPainter, so the libraries
// carry nothing from elsewhere.
//
//   brc_make_library <output folder>     writes <output>/Images and <output>/Icons
//
// The program copies them into the user's data folder the first time it
// makes its library folders.

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtMath>
#include <cstdio>
#include <functional>

namespace {

using TDraw = std::function<void(QPainter&, qreal aSize)>;

// Draws a fixed table of pictures and writes them out as two libraries. Pictures pairs each
// entry's texts with a drawing function, which Render runs on a transparent square image of the
// requested size. The drawing functions place everything as fractions of the side length, so one
// function serves both the 96 pixel PNG and the small icon sizes. main clears the old folders,
// writes the picture, hint and icon files, and finally has WriteIndex store the keywords under the
// same relative paths.
struct TPicture {
    const char* Category; // "" for the library root
    const char* Name;
    const char* Keywords; // separated by ","
    const char* Hint; // "" for none
    TDraw Draw;
};

// Walks 2 * aPoints corners, alternating between the outer radius and the inner one. For s = 96
// these are 0.95 * 48 = 45.6 and 0.42 * 48 = 20.16.
QPainterPath Star(qreal s, int aPoints = 5, qreal aInner = 0.42)
{
    QPainterPath p;
    const QPointF c(s / 2, s / 2);
    for (int i = 0; i < aPoints * 2; ++i) {
        const qreal r = (i % 2 ? aInner : 0.95) * s / 2;
        // Starts at -90 degrees, which is straight up because y grows downwards; five points give
        // steps of 36 degrees.
        const qreal a = -M_PI / 2 + i * M_PI / aPoints;
        const QPointF pt = c + QPointF(std::cos(a) * r, std::sin(a) * r);
        i == 0 ? p.moveTo(pt) : p.lineTo(pt);
    }
    p.closeSubpath();
    return p;
}

// Runs from the bottom tip up the left side to the notch at (0.5, 0.3) and back down the right.
// The right half mirrors the left, so the x factors of matching points add up to 1; change them in
// pairs.
QPainterPath Heart(qreal s)
{
    QPainterPath p;
    p.moveTo(s * 0.5, s * 0.88);
    p.cubicTo(s * 0.05, s * 0.55, s * 0.02, s * 0.2, s * 0.28, s * 0.14);
    p.cubicTo(s * 0.42, s * 0.11, s * 0.5, s * 0.25, s * 0.5, s * 0.3);
    p.cubicTo(s * 0.5, s * 0.25, s * 0.58, s * 0.11, s * 0.72, s * 0.14);
    p.cubicTo(s * 0.98, s * 0.2, s * 0.95, s * 0.55, s * 0.5, s * 0.88);
    return p;
}

// Fills the path and strokes it in a darker shade of the same colour. The pen is s / 32 wide but
// at least 1, so 96 pixels give 3 while 16 pixels give 1 instead of 0.5. The pen and brush stay
// set on the painter, so callers that draw more afterwards choose their own.
void Outline(QPainter& g, const QPainterPath& aPath, const QColor& aFill, qreal s)
{
    g.setPen(QPen(aFill.darker(160), std::max<qreal>(1.0, s / 32)));
    g.setBrush(aFill);
    g.drawPath(aPath);
}

// Twelve rays, 30 degrees apart, run from 0.32 to 0.46 of the side. The round caps add s / 32, so
// the tips end near 0.49, just inside the image edge at 0.5. The disc's radius of 0.24 leaves a
// gap before the rays.
void Sun(QPainter& g, qreal s)
{
    g.setPen(QPen(QColor(240, 160, 20), s / 16, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 12; ++i) {
        const qreal a = i * M_PI / 6;
        g.drawLine(QPointF(s / 2 + std::cos(a) * s * 0.32, s / 2 + std::sin(a) * s * 0.32),
            QPointF(s / 2 + std::cos(a) * s * 0.46, s / 2 + std::sin(a) * s * 0.46));
    }
    QPainterPath disc;
    disc.addEllipse(QPointF(s / 2, s / 2), s * 0.24, s * 0.24);
    Outline(g, disc, QColor(255, 205, 40), s);
}

// The crescent is a full disc minus a second disc shifted up and to the right.
void Moon(QPainter& g, qreal s)
{
    QPainterPath full;
    full.addEllipse(QPointF(s * 0.5, s * 0.5), s * 0.4, s * 0.4);
    QPainterPath bite;
    bite.addEllipse(QPointF(s * 0.68, s * 0.38), s * 0.34, s * 0.34);
    Outline(g, full.subtracted(bite), QColor(250, 230, 150), s);
}

// simplified() merges the overlapping parts into one outline. Without it their inner edges would
// be stroked too, and the default odd-even rule would leave some overlaps unfilled.
void Cloud(QPainter& g, qreal s)
{
    QPainterPath p;
    p.addEllipse(QPointF(s * 0.32, s * 0.58), s * 0.2, s * 0.18);
    p.addEllipse(QPointF(s * 0.52, s * 0.44), s * 0.24, s * 0.24);
    p.addEllipse(QPointF(s * 0.72, s * 0.6), s * 0.18, s * 0.16);
    p.addRoundedRect(QRectF(s * 0.14, s * 0.56, s * 0.74, s * 0.2), s * 0.1, s * 0.1);
    Outline(g, p.simplified(), QColor(225, 235, 250), s);
}

// The trunk starts at 0.6 and the crown reaches down to 0.7, so the crown has to be drawn second
// to cover the joint.
void Tree(QPainter& g, qreal s)
{
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(130, 85, 45));
    g.drawRect(QRectF(s * 0.44, s * 0.6, s * 0.12, s * 0.32));
    QPainterPath crown;
    crown.addEllipse(QPointF(s * 0.5, s * 0.4), s * 0.32, s * 0.3);
    Outline(g, crown, QColor(70, 170, 80), s);
}

void Drop(QPainter& g, qreal s)
{
    QPainterPath p;
    p.moveTo(s * 0.5, s * 0.08);
    p.cubicTo(s * 0.62, s * 0.35, s * 0.82, s * 0.5, s * 0.8, s * 0.66);
    p.cubicTo(s * 0.78, s * 0.86, s * 0.6, s * 0.94, s * 0.5, s * 0.94);
    p.cubicTo(s * 0.4, s * 0.94, s * 0.22, s * 0.86, s * 0.2, s * 0.66);
    p.cubicTo(s * 0.18, s * 0.5, s * 0.38, s * 0.35, s * 0.5, s * 0.08);
    Outline(g, p, QColor(70, 150, 230), s);
}

// Neighbouring petals overlap, and each is outlined on its own, so the later one lies on top. The
// centre comes last and hides the inner petal edges, which reach to 0.22 - 0.16 = 0.06 from the
// middle, within its radius of 0.13.
void Flower(QPainter& g, qreal s)
{
    for (int i = 0; i < 6; ++i) {
        const qreal a = i * M_PI / 3;
        QPainterPath petal;
        petal.addEllipse(
            QPointF(s / 2 + std::cos(a) * s * 0.22, s / 2 + std::sin(a) * s * 0.22), s * 0.16, s * 0.16);
        Outline(g, petal, QColor(240, 120, 170), s);
    }
    QPainterPath centre;
    centre.addEllipse(QPointF(s / 2, s / 2), s * 0.13, s * 0.13);
    Outline(g, centre, QColor(250, 210, 60), s);
}

// The mark is a thick stroke without a fill; its width scales with the size, about 13.7 at 96
// pixels and 2.3 at 16.
void Check(QPainter& g, qreal s)
{
    g.setPen(QPen(QColor(40, 160, 70), s / 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.drawPolyline(
        QPolygonF({ QPointF(s * 0.18, s * 0.52), QPointF(s * 0.4, s * 0.74), QPointF(s * 0.82, s * 0.26) }));
}

void Cross(QPainter& g, qreal s)
{
    g.setPen(QPen(QColor(210, 50, 50), s / 7, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(s * 0.22, s * 0.22), QPointF(s * 0.78, s * 0.78));
    g.drawLine(QPointF(s * 0.78, s * 0.22), QPointF(s * 0.22, s * 0.78));
}

void Warning(QPainter& g, qreal s)
{
    QPainterPath p;
    p.moveTo(s * 0.5, s * 0.08);
    p.lineTo(s * 0.94, s * 0.88);
    p.lineTo(s * 0.06, s * 0.88);
    p.closeSubpath();
    Outline(g, p, QColor(250, 200, 40), s);
    g.setPen(QPen(QColor(60, 50, 20), s / 10, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(s * 0.5, s * 0.36), QPointF(s * 0.5, s * 0.6));
    // A single point drawn with the round cap of this pen becomes a dot as wide as the stroke
    // above it.
    g.drawPoint(QPointF(s * 0.5, s * 0.75));
}

// The lower edge of the cloth is the upper one moved down by 0.36 and traced backwards, which
// keeps the height constant along the wave. Change both curves together.
void Flag(QPainter& g, qreal s)
{
    g.setPen(QPen(QColor(90, 90, 90), s / 14, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(s * 0.22, s * 0.1), QPointF(s * 0.22, s * 0.92));
    QPainterPath p;
    p.moveTo(s * 0.25, s * 0.12);
    p.cubicTo(s * 0.45, s * 0.04, s * 0.6, s * 0.22, s * 0.85, s * 0.14);
    p.lineTo(s * 0.85, s * 0.5);
    p.cubicTo(s * 0.6, s * 0.58, s * 0.45, s * 0.4, s * 0.25, s * 0.48);
    p.closeSubpath();
    Outline(g, p, QColor(220, 60, 60), s);
}

// The base begins at 0.68, slightly above the glass's lower end at 0.7, and is drawn last to cover
// that edge.
void Bulb(QPainter& g, qreal s)
{
    QPainterPath glass;
    glass.addEllipse(QPointF(s * 0.5, s * 0.4), s * 0.28, s * 0.3);
    Outline(g, glass, QColor(255, 235, 120), s);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(120, 120, 130));
    g.drawRoundedRect(QRectF(s * 0.38, s * 0.68, s * 0.24, s * 0.22), s * 0.04, s * 0.04);
}

// Points right and is symmetric about the middle height; the left arrow in Pictures is this
// drawing mirrored.
void Arrow(QPainter& g, qreal s)
{
    QPainterPath p;
    p.moveTo(s * 0.1, s * 0.4);
    p.lineTo(s * 0.55, s * 0.4);
    p.lineTo(s * 0.55, s * 0.2);
    p.lineTo(s * 0.92, s * 0.5);
    p.lineTo(s * 0.55, s * 0.8);
    p.lineTo(s * 0.55, s * 0.6);
    p.lineTo(s * 0.1, s * 0.6);
    p.closeSubpath();
    Outline(g, p, QColor(60, 130, 220), s);
}

void Shape(QPainter& g, qreal s, const QPainterPath& aPath, const QColor& aColor)
{
    Outline(g, aPath, aColor, s);
}

QImage Render(const TDraw& aDraw, int aSize)
{
    QImage img(aSize, aSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be cleared before anything is painted.
    img.fill(Qt::transparent);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    aDraw(g, aSize);
    // Painting has to be finished before the image is converted and returned.
    g.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// Encodes in memory, so the bytes can become a file of their own or an entry inside an icon file.
QByteArray Png(const QImage& aImage)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    aImage.save(&buf, "PNG");
    return bytes;
}

// An .ico file with one PNG entry per size.
QByteArray Ico(const TDraw& aDraw, const QList<int>& aSizes)
{
    // Appends the low byte first; le32 builds on it by writing the low half before the high half.
    const auto le16 = [](QByteArray& b, int v) {
        b.append(char(v & 0xFF));
        b.append(char((v >> 8) & 0xFF));
    };
    const auto le32 = [&](QByteArray& b, quint32 v) {
        le16(b, int(v & 0xFFFF));
        le16(b, int(v >> 16));
    };
    QByteArray head;
    le16(head, 0);
    le16(head, 1);
    le16(head, int(aSizes.size()));
    QByteArray dir;
    QByteArray data;
    // The image data follows the 6 byte header and one 16 byte directory entry per size, so with
    // three sizes the first image starts at 6 + 48 = 54.
    quint32 offset = quint32(6 + 16 * aSizes.size());
    for (int size : aSizes) {
        const QByteArray png = Png(Render(aDraw, size));
        // Width and height have one byte each, and 0 stands for 256.
        dir.append(char(size >= 256 ? 0 : size));
        dir.append(char(size >= 256 ? 0 : size));
        dir.append('\0');
        dir.append('\0');
        le16(dir, 1);
        le16(dir, 32);
        le32(dir, quint32(png.size()));
        le32(dir, offset);
        // Advanced only after the entry is written, so each entry holds the start of its own image
        // and the next one begins right behind it.
        offset += quint32(png.size());
        data.append(png);
    }
    return head + dir + data;
}

// Creates the parent folders first, since nested categories such as Symbols/Arrows do not exist
// yet. A short write counts as failure, just like a file that does not open.
bool WriteFile(const QString& aPath, const QByteArray& aBytes)
{
    QDir().mkpath(QFileInfo(aPath).absolutePath());
    QFile f(aPath);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(aBytes) == aBytes.size();
}

QList<TPicture> Pictures()
{
    // Turns a path maker and a colour into a drawing function. Both are captured by value because
    // the result outlives this call. The maker is a plain function pointer, so lambdas passed here
    // must not capture anything; Star goes through a lambda because its default arguments are not
    // part of its pointer type.
    const auto shape = [](QPainterPath (*aMake)(qreal), QColor aColor) {
        return [=](QPainter& g, qreal s) { Shape(g, s, aMake(s), aColor); };
    };
    const auto circle = [](qreal s) {
        QPainterPath p;
        p.addEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
        return p;
    };
    const auto square = [](qreal s) {
        QPainterPath p;
        p.addRoundedRect(QRectF(s * 0.12, s * 0.12, s * 0.76, s * 0.76), s * 0.08, s * 0.08);
        return p;
    };
    const auto triangle = [](qreal s) {
        QPainterPath p;
        p.moveTo(s * 0.5, s * 0.1);
        p.lineTo(s * 0.9, s * 0.86);
        p.lineTo(s * 0.1, s * 0.86);
        p.closeSubpath();
        return p;
    };
    // Icons go into one flat folder, so names must be unique across categories among the entries
    // that also become icons; otherwise a later one overwrites an earlier one.
    return {
        { "Nature", "Sun", "sun,weather,summer,day", "The sun", Sun },
        { "Nature", "Moon", "moon,night,sky", "A crescent moon", Moon },
        { "Nature", "Cloud", "cloud,weather,sky", "", Cloud },
        { "Nature", "Tree", "tree,plant,forest,nature", "", Tree },
        { "Nature", "Drop", "water,drop,rain", "", Drop },
        { "Nature", "Flower", "flower,plant,spring", "", Flower },
        { "Shapes", "Circle", "circle,round,shape", "", shape(+circle, QColor(80, 160, 230)) },
        { "Shapes", "Square", "square,box,shape", "", shape(+square, QColor(120, 200, 120)) },
        { "Shapes", "Triangle", "triangle,shape", "", shape(+triangle, QColor(240, 170, 60)) },
        { "Shapes", "Star", "star,favourite,shape", "",
            shape([](qreal s) { return Star(s); }, QColor(255, 200, 40)) },
        { "Shapes", "Heart", "heart,love,shape", "", shape(&Heart, QColor(225, 60, 90)) },
        { "Symbols", "Check", "check,done,ok,yes", "Done", Check },
        { "Symbols", "Cross", "cross,no,cancel,wrong", "", Cross },
        { "Symbols", "Warning", "warning,caution,risk", "Watch out", Warning },
        { "Symbols", "Flag", "flag,milestone,goal", "", Flag },
        { "Symbols", "Idea", "idea,light bulb,think", "", Bulb },
        { "Symbols/Arrows", "Arrow Right", "arrow,next,right", "", Arrow },
        { "Symbols/Arrows", "Arrow Left", "arrow,back,left", "",
            [](QPainter& g, qreal s) {
                // Together with the scale this maps x to s - x, so the arrow's tip moves from 0.92
                // s to 0.08 s. The transform need not be undone, as Render uses a new painter for
                // each picture.
                g.translate(s, 0);
                g.scale(-1, 1);
                Arrow(g, s);
            } },
    };
}

// Writes one row per keyword, not per picture: Sun gets four rows, all naming Nature/Sun.png.
// Returns false if the database cannot be opened or any statement fails.
bool WriteIndex(const QString& aFile, const QList<TPicture>& aPictures)
{
    // CREATE TABLE would fail on a file that already has the table.
    QFile::remove(aFile);
    bool ok = false;
    {
        // The inner block makes the connection and query objects go away before removeDatabase
        // below; Qt expects nothing to be using the connection by then.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("library"));
        db.setDatabaseName(aFile);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("CREATE TABLE filenames (fileName TEXT, keyword TEXT)"))
                && db.transaction()
                && q.prepare(QStringLiteral("INSERT INTO filenames (fileName, keyword) VALUES (?, ?)"));
            for (const TPicture& p : aPictures) {
                const QString category = QString::fromUtf8(p.Category);
                // Relative to the Images folder, and built the same way as the path in main; the
                // two must stay in step or the index names files that do not exist.
                const QString file = (category.isEmpty() ? QString() : category + QLatin1Char('/'))
                    + QString::fromUtf8(p.Name) + QStringLiteral(".png");
                for (const QString& k : QString::fromUtf8(p.Keywords).split(QLatin1Char(','))) {
                    q.bindValue(0, file);
                    q.bindValue(1, k);
                    // After the first failure no further insert runs, and ok stays false so that
                    // the commit is skipped as well.
                    ok = ok && q.exec();
                }
            }
            ok = ok && db.commit();
            if (!ok)
                std::fprintf(stderr, "brc_make_library: %s\n", qPrintable(q.lastError().text()));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("library"));
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform plugin when constructed;
    // offscreen lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object is made, because Qt takes the options it recognises out
    // of argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: brc_make_library <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString images = out + QStringLiteral("/Images/");
    const QString icons = out + QStringLiteral("/Icons/");
    // Both folders are deleted with everything in them, so pictures dropped from the table do not
    // linger, but neither do files added by hand.
    QDir(images).removeRecursively();
    QDir(icons).removeRecursively();
    QDir().mkpath(images);
    QDir().mkpath(icons);

    bool ok = true;
    const QList<TPicture> pictures = Pictures();
    for (const TPicture& p : pictures) {
        const QString category = QString::fromUtf8(p.Category);
        const QString base = images + (category.isEmpty() ? QString() : category + QLatin1Char('/'))
            + QString::fromUtf8(p.Name);
        // The write stands before && ok, so one failure does not stop the remaining files from
        // being written, while the result still ends up false.
        ok = WriteFile(base + QStringLiteral(".png"), Png(Render(p.Draw, 96))) && ok;
        if (*p.Hint)
            ok = WriteFile(base + QStringLiteral(".txt"), QByteArray(p.Hint)) && ok;
        // The shapes and symbols double as legacy icons.
        if (category != QLatin1String("Nature") || QByteArray(p.Name) == "Sun"
            || QByteArray(p.Name) == "Moon")
            ok = WriteFile(
                     icons + QString::fromUtf8(p.Name) + QStringLiteral(".ico"), Ico(p.Draw, { 16, 32, 48 }))
                && ok;
    }
    // The index is attempted even if a picture failed; any failure so far then gives exit code 1,
    // while wrong usage gives 2.
    ok = WriteIndex(images + QStringLiteral("clipartidx.db"), pictures) && ok;
    if (!ok) {
        std::fprintf(stderr, "brc_make_library: could not write the libraries into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
