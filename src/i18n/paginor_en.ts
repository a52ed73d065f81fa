<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>MainWindow</name>
    <message numerus="yes">
        <source>%n picture(s) could not be read; their pages are blank:</source>
        <translation>
            <numerusform>%n picture could not be read; its page is blank:</numerusform>
            <numerusform>%n pictures could not be read; their pages are blank:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n picture(s) could not be read whole:</source>
        <translation>
            <numerusform>%n picture could not be read whole:</numerusform>
            <numerusform>%n pictures could not be read whole:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>and %n more</numerusform>
            <numerusform>and %n more</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Insert %n pictures</source>
        <translation>
            <numerusform>Insert %n picture</numerusform>
            <numerusform>Insert %n pictures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The last list (%n pictures) can be restored with Ctrl+Shift+T.</source>
        <translation>
            <numerusform>The last list (%n picture) can be restored with Ctrl+Shift+T.</numerusform>
            <numerusform>The last list (%n pictures) can be restored with Ctrl+Shift+T.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> and %n more</source>
        <translation>
            <numerusform> and %n more</numerusform>
            <numerusform> and %n more</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Restored the last list: %n pictures</source>
        <translation>
            <numerusform>Restored the last list: %n picture</numerusform>
            <numerusform>Restored the last list: %n pictures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; not found (%n): </source>
        <translation>
            <numerusform>; not found (%n): </numerusform>
            <numerusform>; not found (%n): </numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Remove %n pictures</source>
        <translation>
            <numerusform>Remove %n picture</numerusform>
            <numerusform>Remove %n pictures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Removed %n pictures. Undo with Ctrl+Z.</source>
        <translation>
            <numerusform>Removed %n picture. Undo with Ctrl+Z.</numerusform>
            <numerusform>Removed %n pictures. Undo with Ctrl+Z.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>List emptied: %n pictures. Undo with Ctrl+Z.</source>
        <translation>
            <numerusform>List emptied: %n picture. Undo with Ctrl+Z.</numerusform>
            <numerusform>List emptied: %n pictures. Undo with Ctrl+Z.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Move %n pictures</source>
        <translation>
            <numerusform>Move %n picture</numerusform>
            <numerusform>Move %n pictures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; %n folders could not be read: %1</source>
        <translation>
            <numerusform>; %n folder could not be read: %1</numerusform>
            <numerusform>; %n folders could not be read: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PdfSource</name>
    <message numerus="yes">
        <source>it took longer than %n seconds to read</source>
        <translation>
            <numerusform>it took longer than %n second to read</numerusform>
            <numerusform>it took longer than %n seconds to read</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Presets</name>
    <message numerus="yes">
        <source> and %n more</source>
        <translation>
            <numerusform> and %n more</numerusform>
            <numerusform> and %n more</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WrittenPdfNotice</name>
    <message numerus="yes">
        <source>Wrote %n page(s) to %1 (%2)</source>
        <translation>
            <numerusform>Wrote %n page to %1 (%2)</numerusform>
            <numerusform>Wrote %n pages to %1 (%2)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Wrote %n page(s) in %1 parts, the first %2 (%3)</source>
        <translation>
            <numerusform>Wrote %n page in %1 parts, the first %2 (%3)</numerusform>
            <numerusform>Wrote %n pages in %1 parts, the first %2 (%3)</numerusform>
        </translation>
    </message>
</context>
</TS>
