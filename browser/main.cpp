// QXExplorer: the program block only.
#include "browser/app/GXApplication.h"

int main(int argc, char** argv)
{
    return GXApplicationMain(argc, argv);
}
