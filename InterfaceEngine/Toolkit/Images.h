#pragma once
// The pictures of the program's look, decoded once from the built-in PNG
// resources and kept for the whole run. Buttons, bands, menus, tiles, dialogs
// and the palette's picture shapes share them by pointer and never free them.
//
// Member ImageN is PNG resource N + 101 for N up to 105 and N + 102 from
// Image106 on (resource 207 is the sample document). Every member is null
// until Initialize() has run.
//
// The PNG resources are compiled into the zavu library (resources/zavu.qrc).
// A static library's resources must be registered before use: Initialize()
// does that itself; code that reads the resources without it (the sample
// document, the application icon) calls InitializeResources() first.
//
// Create the images only after the QApplication exists.
#include <vector>

class QIcon;
class QImage;

class Images
{
public:
    Images() = delete;

    // Registers the resources, decodes every image in member order and sets
    // the application icon on the QGuiApplication. Runs once; later calls do
    // nothing.
    static void Initialize();
    static bool IsInitialized();

    // Registers the compiled-in resources of the zavu library (once).
    static void InitializeResources();

    // The PNG resource id of ImageN (N + 101, or N + 102 from 106 on).
    static int ResourceId(int imageNumber);
    // The numbers N of the members ImageN, in loading order (90 of them).
    static const std::vector<int>& Numbers();
    // ImageN, or null when there is no such member or it is not loaded yet.
    static QImage* Get(int imageNumber);

    // The program's icon (icon resource 101) in all of its sizes.
    static const QIcon& ApplicationIcon();

    static QImage* Image1;
    static QImage* Image2;
    static QImage* Image3;
    static QImage* Image4;
    static QImage* Image5;
    static QImage* Image6;
    static QImage* Image7;
    static QImage* Image8;
    static QImage* Image9;
    static QImage* Image12;
    static QImage* Image13;
    static QImage* Image14;
    static QImage* Image15;
    static QImage* Image16;
    static QImage* Image17;
    static QImage* Image18;
    static QImage* Image19;
    static QImage* Image20;
    static QImage* Image21;
    static QImage* Image22;
    static QImage* Image23;
    static QImage* Image24;
    static QImage* Image25;
    static QImage* Image26;
    static QImage* Image27;
    static QImage* Image28;
    static QImage* Image29;
    static QImage* Image30;
    static QImage* Image34;
    static QImage* Image37;
    static QImage* Image39;
    static QImage* Image40;
    static QImage* Image41;
    static QImage* Image42;
    static QImage* Image43;
    static QImage* Image46;
    static QImage* Image47;
    static QImage* Image48;
    static QImage* Image49;
    static QImage* Image50;
    static QImage* Image51;
    static QImage* Image52;
    static QImage* Image53;
    static QImage* Image54;
    static QImage* Image55;
    static QImage* Image56;
    static QImage* Image57;
    static QImage* Image58;
    static QImage* Image59;
    static QImage* Image60;
    static QImage* Image61;
    static QImage* Image62;
    static QImage* Image63;
    static QImage* Image65;
    static QImage* Image66;
    static QImage* Image67;
    static QImage* Image68;
    static QImage* Image69;
    static QImage* Image70;
    static QImage* Image71;
    static QImage* Image73;
    static QImage* Image74;
    static QImage* Image75;
    static QImage* Image76;
    static QImage* Image77;
    static QImage* Image78;
    static QImage* Image79;
    static QImage* Image80;
    static QImage* Image81;
    static QImage* Image82;
    static QImage* Image87;
    static QImage* Image92;
    static QImage* Image93;
    static QImage* Image94;
    static QImage* Image95;
    static QImage* Image96;
    static QImage* Image97;
    static QImage* Image98;
    static QImage* Image99;
    static QImage* Image100;
    static QImage* Image101;
    static QImage* Image103;
    static QImage* Image104;
    static QImage* Image105;
    static QImage* Image106;
    static QImage* Image107;
    static QImage* Image108;
    static QImage* Image109;
    static QImage* Image110;
    static QImage* Image111;
};
