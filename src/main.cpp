#include "frame/zandrel_app.h"

int main(int argc, char** argv) {
    CZandrelApp app(argc, argv);
    if (!app.InitInstance()) {
        return 1;
    }
    return app.Run();
}
