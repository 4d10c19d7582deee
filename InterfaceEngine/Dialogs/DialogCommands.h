#pragma once
// Opening the editors and dialogs from the panel's buttons and the menu's
// items: each command makes the dialog, sets its picture bands and shows it.
// Install() gives the panel its editor and element-dialog commands and the
// menu its backgrounds and information windows.
class Data;
class ListItem;
class Navigation;
class Page;

class DialogCommands
{
public:
    DialogCommands() = delete;

    // Sets the panel's and the menu's slots.
    static void Install();
    // Empties those slots.
    static void Uninstall();

    static void OpenPageEditor(Page* page, ListItem* listItem);
    static void OpenNavigationEditor(Navigation* navigation, ListItem* listItem);
    static void OpenDataEditor(Data* data, ListItem* listItem);
    // 0 stop time, 1 order hint, 2 jump element, 3 element id; nothing
    // without exactly one selected element.
    static void OpenElementDialog(int which);
    static void OpenBackgrounds();
    static void OpenAbout();
    static void OpenCredits();
    static void OpenLicenseAgreement();
    static void OpenThirdPartyLibraries();
};
