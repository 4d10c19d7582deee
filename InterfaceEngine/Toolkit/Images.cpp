/*
 * Holds the program's shared pictures: one static pointer per picture, a table that pairs each
 * pointer with its number, and a store that owns the decoded images. Initialize() registers the
 * compiled-in resources, then walks the table: each number becomes a resource id, the id is
 * decoded through InterfaceToolbox, and the result goes into the store with the member pointed at
 * it. Lookups by number read the same table, so a picture missing from it is neither loaded nor
 * found. The application icon is built separately on first request and needs only the resources,
 * not the decoded images.
 */
#include "InterfaceEngine/Toolkit/Images.h"

#include <QtCore/QDebug>
#include <QtCore/QString>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QImage>

#include <memory>

#include "InterfaceEngine/Toolkit/InterfaceToolbox.h"

// Registers the resources compiled from resources/zavu.qrc. Q_INIT_RESOURCE
// declares the registration function itself, so it must be used outside any
// namespace.
static void registerZavuResources()
{
    Q_INIT_RESOURCE(zavu);
}

// The numbering has gaps (9 is followed by 12, 30 by 34). A new picture needs its declaration in
// the class, its definition here and a row in kMembers; without the row its pointer stays null.
QImage* Images::Image1 = nullptr;
QImage* Images::Image2 = nullptr;
QImage* Images::Image3 = nullptr;
QImage* Images::Image4 = nullptr;
QImage* Images::Image5 = nullptr;
QImage* Images::Image6 = nullptr;
QImage* Images::Image7 = nullptr;
QImage* Images::Image8 = nullptr;
QImage* Images::Image9 = nullptr;
QImage* Images::Image12 = nullptr;
QImage* Images::Image13 = nullptr;
QImage* Images::Image14 = nullptr;
QImage* Images::Image15 = nullptr;
QImage* Images::Image16 = nullptr;
QImage* Images::Image17 = nullptr;
QImage* Images::Image18 = nullptr;
QImage* Images::Image19 = nullptr;
QImage* Images::Image20 = nullptr;
QImage* Images::Image21 = nullptr;
QImage* Images::Image22 = nullptr;
QImage* Images::Image23 = nullptr;
QImage* Images::Image24 = nullptr;
QImage* Images::Image25 = nullptr;
QImage* Images::Image26 = nullptr;
QImage* Images::Image27 = nullptr;
QImage* Images::Image28 = nullptr;
QImage* Images::Image29 = nullptr;
QImage* Images::Image30 = nullptr;
QImage* Images::Image34 = nullptr;
QImage* Images::Image37 = nullptr;
QImage* Images::Image39 = nullptr;
QImage* Images::Image40 = nullptr;
QImage* Images::Image41 = nullptr;
QImage* Images::Image42 = nullptr;
QImage* Images::Image43 = nullptr;
QImage* Images::Image46 = nullptr;
QImage* Images::Image47 = nullptr;
QImage* Images::Image48 = nullptr;
QImage* Images::Image49 = nullptr;
QImage* Images::Image50 = nullptr;
QImage* Images::Image51 = nullptr;
QImage* Images::Image52 = nullptr;
QImage* Images::Image53 = nullptr;
QImage* Images::Image54 = nullptr;
QImage* Images::Image55 = nullptr;
QImage* Images::Image56 = nullptr;
QImage* Images::Image57 = nullptr;
QImage* Images::Image58 = nullptr;
QImage* Images::Image59 = nullptr;
QImage* Images::Image60 = nullptr;
QImage* Images::Image61 = nullptr;
QImage* Images::Image62 = nullptr;
QImage* Images::Image63 = nullptr;
QImage* Images::Image65 = nullptr;
QImage* Images::Image66 = nullptr;
QImage* Images::Image67 = nullptr;
QImage* Images::Image68 = nullptr;
QImage* Images::Image69 = nullptr;
QImage* Images::Image70 = nullptr;
QImage* Images::Image71 = nullptr;
QImage* Images::Image73 = nullptr;
QImage* Images::Image74 = nullptr;
QImage* Images::Image75 = nullptr;
QImage* Images::Image76 = nullptr;
QImage* Images::Image77 = nullptr;
QImage* Images::Image78 = nullptr;
QImage* Images::Image79 = nullptr;
QImage* Images::Image80 = nullptr;
QImage* Images::Image81 = nullptr;
QImage* Images::Image82 = nullptr;
QImage* Images::Image87 = nullptr;
QImage* Images::Image92 = nullptr;
QImage* Images::Image93 = nullptr;
QImage* Images::Image94 = nullptr;
QImage* Images::Image95 = nullptr;
QImage* Images::Image96 = nullptr;
QImage* Images::Image97 = nullptr;
QImage* Images::Image98 = nullptr;
QImage* Images::Image99 = nullptr;
QImage* Images::Image100 = nullptr;
QImage* Images::Image101 = nullptr;
QImage* Images::Image103 = nullptr;
QImage* Images::Image104 = nullptr;
QImage* Images::Image105 = nullptr;
QImage* Images::Image106 = nullptr;
QImage* Images::Image107 = nullptr;
QImage* Images::Image108 = nullptr;
QImage* Images::Image109 = nullptr;
QImage* Images::Image110 = nullptr;
QImage* Images::Image111 = nullptr;

namespace
{
// Ties a picture's number to the address of its static pointer, so that one loop can fill every
// member and a lookup can find one by number.
struct ImageMember
{
    int Number;
    // The address of the member, not its value: Initialize() writes through it, and Get() sees
    // whatever the member holds at the time of the call.
    QImage** Member;
};

// Every member in loading order.
const ImageMember kMembers[] = {
    {1, &Images::Image1},
    {2, &Images::Image2},
    {3, &Images::Image3},
    {4, &Images::Image4},
    {5, &Images::Image5},
    {6, &Images::Image6},
    {7, &Images::Image7},
    {8, &Images::Image8},
    {9, &Images::Image9},
    {12, &Images::Image12},
    {13, &Images::Image13},
    {14, &Images::Image14},
    {15, &Images::Image15},
    {16, &Images::Image16},
    {17, &Images::Image17},
    {18, &Images::Image18},
    {19, &Images::Image19},
    {20, &Images::Image20},
    {21, &Images::Image21},
    {22, &Images::Image22},
    {23, &Images::Image23},
    {24, &Images::Image24},
    {25, &Images::Image25},
    {26, &Images::Image26},
    {27, &Images::Image27},
    {28, &Images::Image28},
    {29, &Images::Image29},
    {30, &Images::Image30},
    {34, &Images::Image34},
    {37, &Images::Image37},
    {39, &Images::Image39},
    {40, &Images::Image40},
    {41, &Images::Image41},
    {42, &Images::Image42},
    {43, &Images::Image43},
    {46, &Images::Image46},
    {47, &Images::Image47},
    {48, &Images::Image48},
    {49, &Images::Image49},
    {50, &Images::Image50},
    {51, &Images::Image51},
    {52, &Images::Image52},
    {53, &Images::Image53},
    {54, &Images::Image54},
    {55, &Images::Image55},
    {56, &Images::Image56},
    {57, &Images::Image57},
    {58, &Images::Image58},
    {59, &Images::Image59},
    {60, &Images::Image60},
    {61, &Images::Image61},
    {62, &Images::Image62},
    {63, &Images::Image63},
    {65, &Images::Image65},
    {66, &Images::Image66},
    {67, &Images::Image67},
    {68, &Images::Image68},
    {69, &Images::Image69},
    {70, &Images::Image70},
    {71, &Images::Image71},
    {73, &Images::Image73},
    {74, &Images::Image74},
    {75, &Images::Image75},
    {76, &Images::Image76},
    {77, &Images::Image77},
    {78, &Images::Image78},
    {79, &Images::Image79},
    {80, &Images::Image80},
    {81, &Images::Image81},
    {82, &Images::Image82},
    {87, &Images::Image87},
    {92, &Images::Image92},
    {93, &Images::Image93},
    {94, &Images::Image94},
    {95, &Images::Image95},
    {96, &Images::Image96},
    {97, &Images::Image97},
    {98, &Images::Image98},
    {99, &Images::Image99},
    {100, &Images::Image100},
    {101, &Images::Image101},
    {103, &Images::Image103},
    {104, &Images::Image104},
    {105, &Images::Image105},
    {106, &Images::Image106},
    {107, &Images::Image107},
    {108, &Images::Image108},
    {109, &Images::Image109},
    {110, &Images::Image110},
    {111, &Images::Image111},
};

// The decoded images; the members point into this store.
std::vector<std::unique_ptr<QImage>>& store()
{
    // Each image has its own heap allocation, so the raw pointers in the members stay valid even
    // if the vector moves its elements. Removing or replacing an entry would leave its member
    // dangling.
    static std::vector<std::unique_ptr<QImage>> images;
    return images;
}

bool initialized = false;

// Edge lengths in pixels; each one names a file, so 48 stands for :/icon/101/48.png.
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// Never returns a null image: a resource that fails to load is reported and replaced by a 1 x 1
// picture, so loading goes on with the next one.
QImage decodePng(int resourceId)
{
    QImage image = InterfaceToolbox::PngResourceToHBitmap(resourceId);
    if (image.isNull())
    {
        // Every id comes from the program itself; a missing picture is a
        // build fault. Keep a transparent pixel so that drawing stays safe.
        qWarning("Missing image resource %d", resourceId);
        image = QImage(1, 1, QImage::Format_ARGB32);
        // A QImage created from a size has uninitialised pixels, so the fill is what makes the
        // substitute transparent.
        image.fill(Qt::transparent);
    }
    return image;
}
}

void Images::InitializeResources()
{
    // The comma expression turns a void call into a value for the static's initialiser, which the
    // language runs only once, on the first call.
    static const bool registered = (registerZavuResources(), true);
    (void)registered;
}

void Images::Initialize()
{
    if (initialized)
        return;
    // Must come before the loop, since the decoder reads the pictures from the registered
    // resources.
    InitializeResources();
    auto& images = store();
    images.reserve(std::size(kMembers));
    for (const ImageMember& member : kMembers)
    {
        images.push_back(std::make_unique<QImage>(decodePng(ResourceId(member.Number))));
        *member.Member = images.back().get();
    }
    initialized = true;
    // Without a GUI application object the cast gives null and the icon is skipped, though the
    // images are loaded. A later call returns early and doesn't set it either.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setWindowIcon(ApplicationIcon());
}

// True once the loading loop has finished, even if some pictures were replaced by the substitute
// pixel.
bool Images::IsInitialized()
{
    return initialized;
}

// Purely arithmetic: 105 gives 206 and 106 gives 208, leaving out 207. The number isn't checked
// against the table, so 10 gives 111 although there is no Image10.
int Images::ResourceId(int imageNumber)
{
    return imageNumber <= 105 ? imageNumber + 101 : imageNumber + 102;
}

// Built from the table on the first call and usable before Initialize(), as it reads only the
// numbers and not the pointers.
const std::vector<int>& Images::Numbers()
{
    static const std::vector<int> numbers = [] {
        std::vector<int> result;
        for (const ImageMember& member : kMembers)
            result.push_back(member.Number);
        return result;
    }();
    return numbers;
}

// A linear search of the table. After Initialize() null means an unknown number; before it, every
// number gives null.
QImage* Images::Get(int imageNumber)
{
    for (const ImageMember& member : kMembers)
        if (member.Number == imageNumber)
            return *member.Member;
    return nullptr;
}

const QIcon& Images::ApplicationIcon()
{
    // Kept for the whole run, like the images (never destroyed after the
    // application object).
    static const QIcon* icon = [] {
        // Lets the icon be requested before Initialize() or without it; repeated registration is
        // harmless because of the static guard there.
        InitializeResources();
        auto* result = new QIcon();
        for (int size : kIconSizes)
            result->addFile(QStringLiteral(":/icon/101/%1.png").arg(size), QSize(size, size));
        return result;
    }();
    return *icon;
}
