// TQuorvixClient: operator content pushed by the server — system messages
// and the advertisement settings the windows read.
#include "QuorvixClient.h"

#include "engine/core/QuorvixSystemMessage.h"
#include "engine/protocol/PacketReader.h"

void TQuorvixClient::InstallSystemHandlers()
{
    // Each read advances the reader, so the order of these assignments is the body's layout: an
    // integer id, then the display bytes, flag and small integers, then the title and two long
    // texts; the filled record goes to DoReceivedSystemMessage.
    fDispatcher.SetHandler(QxCmd::SystemMessage, [this](TPacketReader& b) {
        auto m = std::make_shared<TQuorvixSystemMessage>();
        m->MessageID = b.ReadInteger();
        m->ShowUrl = b.ReadByte();
        m->ShowAtOnce = b.ReadFlag();
        m->DisplayMode = b.ReadByte();
        m->Left = b.ReadSmallInt();
        m->Top = b.ReadSmallInt();
        m->Width = b.ReadSmallInt();
        m->Height = b.ReadSmallInt();
        m->Delay = b.ReadSmallInt();
        m->AutoClose = b.ReadSmallInt();
        m->MaxShowCount = b.ReadByte();
        m->Title = b.ReadShortText();
        m->Content = b.ReadLongText();
        m->Url = b.ReadLongText();
        DoReceivedSystemMessage(m);
    });
    fDispatcher.SetHandler(QxCmd::Advertisement, [this](TPacketReader& b) {
        // A block whose flag is 0 leaves its other fields as they were. The
        // whole body is read first, so a short one changes nothing.
        struct Block {
            bool Visible = false;
            QString Text;
            int16_t Height = 0;
            QString Hint;
        } main, chat, search;
        // Each block starts with its flag, and only a set flag is followed by its fields, so after
        // a hidden block the next flag follows at once.
        main.Visible = b.ReadFlag();
        if (main.Visible) {
            main.Text = b.ReadLongText();
            main.Height = b.ReadSmallInt();
        }
        chat.Visible = b.ReadFlag();
        if (chat.Visible) {
            chat.Text = b.ReadLongText();
            chat.Height = b.ReadSmallInt();
        }
        search.Visible = b.ReadFlag();
        // The search block carries a second long text, its hint, where the other two blocks carry
        // a small-integer height.
        if (search.Visible) {
            search.Text = b.ReadLongText();
            search.Hint = b.ReadLongText();
        }
        MainAdVisible = main.Visible;
        if (main.Visible) {
            MainAdUrl = main.Text;
            MainAdHeight = main.Height;
        }
        ChatAdVisible = chat.Visible;
        if (chat.Visible) {
            ChatAdUrl = chat.Text;
            ChatAdHeight = chat.Height;
        }
        WebSearchVisible = search.Visible;
        if (search.Visible) {
            WebSearchUrl = search.Text;
            WebSearchHint = search.Hint;
        }
        // Raised once, after all three blocks are stored, so a window reading these fields sees
        // them together.
        DoReceivedAdversement();
    });
}
