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
<context>
    <name>CSubToolBar</name>
    <message>
        <source>即时回放</source>
        <translation>打开即时回放</translation>
    </message>
    <message>
        <source>视频参数</source>
        <translation>视频参数设置</translation>
    </message>
    <message>
        <source>清晰度</source>
        <translation>清晰度</translation>
    </message>
    <message>
        <source>Noraml</source>
        <translation>流畅</translation>
    </message>
    <message>
        <source>Better</source>
        <translation>均衡</translation>
    </message>
    <message>
        <source>High</source>
        <translation>高清</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>超清</translation>
    </message>
</context>
<context>
    <name>CSinglePlayWnd</name>
    <message>
        <source>Recording...</source>
        <translation>正在录像...</translation>
    </message>
</context>
<context>
    <name>CInstantToolBar</name>
    <message>
        <source>Frame Backward</source>
        <translation>单帧后退</translation>
    </message>
    <message>
        <source>Frame Forward</source>
        <translation>单帧前进</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Save InsPlay</source>
        <translation>保存即时回放</translation>
    </message>
    <message>
        <source>Close InsPlay</source>
        <translation>关闭即时回放</translation>
    </message>
</context>
</TS>
