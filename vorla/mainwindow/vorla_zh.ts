<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CPlayWidget</name>
    <message>
        <source>rePlay</source>
        <translation>重新播放</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>关闭窗口</translation>
    </message>
</context>
<context>
    <name>QtDigZoomInTip</name>
    <message>
        <source>QtDigZoomInTip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>您可以通过鼠标滚轮进行画面缩放，并通过鼠标
左键移动画面</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不再提示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>好的</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TalkTipWid</name>
    <message>
        <source>TalkTipWid</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Layout</name>
    <message>
        <source>WindowLayout</source>
        <translation>窗口布局</translation>
    </message>
</context>
<context>
    <name>CRadioSelect</name>
    <message>
        <source>CRadioSelect</source>
        <translation>画面比例</translation>
    </message>
</context>
</TS>
