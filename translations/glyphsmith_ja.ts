<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>BankBrowser</name>
    <message>
        <source>kept apart from %1</source>
        <translation>%1 と区別して描いた</translation>
    </message>
    <message>
        <source>left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>top</source>
        <translation>上</translation>
    </message>
    <message>
        <source>right</source>
        <translation>右</translation>
    </message>
    <message>
        <source>bottom</source>
        <translation>下</translation>
    </message>
    <message>
        <source>moved to be whole</source>
        <translation>欠けないように動かした</translation>
    </message>
    <message>
        <source>drawn smaller to be whole</source>
        <translation>欠けないように小さく描いた</translation>
    </message>
    <message>
        <source>empty in the font</source>
        <translation>フォントでは空</translation>
    </message>
    <message>
        <source>font: </source>
        <translation>フォント: </translation>
    </message>
    <message>
        <source>fallback: </source>
        <translation>代替: </translation>
    </message>
    <message>
        <source>range </source>
        <translation>範囲 </translation>
    </message>
    <message>
        <source>auto</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>none</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>native</source>
        <translation>フォント自身</translation>
    </message>
    <message>
        <source>A character or U+XXXX</source>
        <translation>文字または U+XXXX</translation>
    </message>
    <message>
        <source>&amp;Fix…</source>
        <translation>修正(&amp;F)…</translation>
    </message>
    <message>
        <source>&amp;Compare…</source>
        <translation>比較(&amp;C)…</translation>
    </message>
    <message>
        <source>Make with &amp;other settings and compare…</source>
        <translation>別の設定で作って比較(&amp;O)…</translation>
    </message>
    <message>
        <source>Makes the same font with another hinting or layout into a temporary folder and shows the cells that differ</source>
        <translation>同じフォントをほかのヒンティングや配置で一時フォルダーに作り、違うセルを示します</translation>
    </message>
    <message>
        <source>Reading the report…</source>
        <translation>レポートを読んでいます…</translation>
    </message>
    <message>
        <source>&amp;Show:</source>
        <translation>表示(&amp;S):</translation>
    </message>
    <message>
        <source>&amp;Go to:</source>
        <translation>移動(&amp;G):</translation>
    </message>
    <message>
        <source>&amp;Zoom:</source>
        <translation>拡大(&amp;Z):</translation>
    </message>
    <message>
        <source>Folder of banks to compare with</source>
        <translation>比べるバンクのフォルダー</translation>
    </message>
    <message>
        <source>&amp;Hinting:</source>
        <translation>ヒンティング(&amp;H):</translation>
    </message>
    <message>
        <source>&amp;Layout:</source>
        <translation>配置(&amp;L):</translation>
    </message>
    <message>
        <source>the bits alone (no report beside the banks)</source>
        <translation>ビットだけ (横にレポートがありません)</translation>
    </message>
    <message>
        <source>this session&apos;s run</source>
        <translation>このセッションでの作成</translation>
    </message>
    <message>
        <source>the report </source>
        <translation>レポート </translation>
    </message>
    <message>
        <source>, being read…</source>
        <translation> を読んでいます…</translation>
    </message>
    <message>
        <source>the bits alone (</source>
        <translation>ビットだけ (</translation>
    </message>
    <message>
        <source>Banks: </source>
        <translation>バンク: </translation>
    </message>
    <message>
        <source>All cells</source>
        <translation>すべて</translation>
    </message>
    <message>
        <source>Clipped</source>
        <translation>切れたもの</translation>
    </message>
    <message>
        <source>Lost or repaired strokes</source>
        <translation>画が欠けた・補修したもの</translation>
    </message>
    <message>
        <source>From a fallback face</source>
        <translation>代替フォントから</translation>
    </message>
    <message>
        <source>Not rendered</source>
        <translation>描けなかったもの</translation>
    </message>
    <message>
        <source>Blank</source>
        <translation>空白</translation>
    </message>
    <message>
        <source>JIS X 0208 only</source>
        <translation>JIS X 0208 のみ</translation>
    </message>
    <message>
        <source>%1 cells</source>
        <translation>%1 個</translation>
    </message>
    <message>
        <source>Give a character or a code unit from U+0000 to U+9FFF</source>
        <translation>U+0000 から U+9FFF の文字か番号を入れてください</translation>
    </message>
    <message>
        <source>The font these banks were made with is not known</source>
        <translation>このバンクを作ったフォントがわかりません</translation>
    </message>
    <message>
        <source>No temporary folder: </source>
        <translation>一時フォルダーを作れません: </translation>
    </message>
    <message>
        <source>The second set could not be made:
</source>
        <translation>二つ目のセットを作れませんでした:
</translation>
    </message>
    <message>
        <source>Differing from %1 (%2)</source>
        <translation>%1 と違うもの (%2 個)</translation>
    </message>
    <message>
        <source>The fixes file cannot be read, so it is not written over.

</source>
        <translation>修正ファイルを読めないため、上書きしません。

</translation>
    </message>
    <message>
        <source>

Keep it aside under a dated name and save the fix into a new fixes file?</source>
        <translation>

このファイルを日付付きの名前で横に残し、新しい修正ファイルに保存しますか?</translation>
    </message>
    <message>
        <source>Keep aside and save</source>
        <translation>横に残して保存</translation>
    </message>
    <message>
        <source>The fixes file that could not be read is kept as </source>
        <translation>読めなかった修正ファイルを残しました: </translation>
    </message>
    <message>
        <source>Could not save the fix: </source>
        <translation>保存できませんでした: </translation>
    </message>
    <message>
        <source>blank</source>
        <translation>空白</translation>
    </message>
    <message>
        <source>clipped</source>
        <translation>切れた</translation>
    </message>
    <message>
        <source>lost stroke</source>
        <translation>画が欠けた</translation>
    </message>
    <message>
        <source>repaired</source>
        <translation>補修した</translation>
    </message>
    <message>
        <source>fixed by hand</source>
        <translation>手で修正</translation>
    </message>
    <message>
        <source>its bank was not written by that run</source>
        <translation>このバンクは書かれていません</translation>
    </message>
    <message>
        <source>bitmap</source>
        <translation>ビットマップ</translation>
    </message>
    <message>
        <source>hinting </source>
        <translation>ヒンティング </translation>
    </message>
    <message>
        <source>clipped: </source>
        <translation>切れた辺: </translation>
    </message>
    <message>
        <source>lost a stroke</source>
        <translation>画が欠けた</translation>
    </message>
    <message>
        <source>stroke repaired</source>
        <translation>画を補修した</translation>
    </message>
    <message>
        <source>not rendered</source>
        <translation>描けなかった</translation>
    </message>
    <message>
        <source>fixed by hand (</source>
        <translation>手で修正 (</translation>
    </message>
    <message>
        <source>ink %1 px</source>
        <translation>インク %1 ドット</translation>
    </message>
    <message>
        <source>Left: %1
Right: %2</source>
        <translation>左: %1
右: %2</translation>
    </message>
    <message>
        <source>This cell in %1 and in %2</source>
        <translation>%1 と %2 のこのセル</translation>
    </message>
    <message>
        <source>the font</source>
        <translation>フォント</translation>
    </message>
    <message>
        <source>a range&apos;s face</source>
        <translation>範囲のフォント</translation>
    </message>
    <message>
        <source>a fallback face</source>
        <translation>代替フォント</translation>
    </message>
    <message>
        <source>&amp;Remove the fix…</source>
        <translation>修正を取り消す(&amp;R)…</translation>
    </message>
    <message>
        <source>Takes the selected cell&apos;s fix out of the folder&apos;s fixes file (Delete)</source>
        <translation>選んだセルの修正をフォルダーの修正ファイルから取り除きます (Delete)</translation>
    </message>
    <message>
        <source>Fixed by hand</source>
        <translation>手で修正したもの</translation>
    </message>
    <message>
        <source>Could not remove the fix: </source>
        <translation>修正を取り消せませんでした: </translation>
    </message>
    <message>
        <source>hinting %1, %2</source>
        <translation>ヒンティング %1、%2</translation>
    </message>
    <message>
        <source>em box layout</source>
        <translation>em ボックスの配置</translation>
    </message>
    <message>
        <source>line layout</source>
        <translation>行の配置</translation>
    </message>
    <message>
        <source>The banks were read again: the cell is shown as the folder now holds it, and the pixels you changed are put over it.</source>
        <translation>バンクを読み直しました。セルはフォルダーの今の内容で表示し、変更したピクセルをその上に重ねています。</translation>
    </message>
    <message>
        <source>Your drawing is kept: edit it again to save it.</source>
        <translation>描いた内容は残っています。もう一度編集して保存してください。</translation>
    </message>
    <message>
        <source>Edit again</source>
        <translation>もう一度編集</translation>
    </message>
    <message>
        <source>composed from its letter and marks</source>
        <translation>字と符号から組み立てた</translation>
    </message>
    <message>
        <source>alike with %1, which no rendering tells it apart from</source>
        <translation>%1 と同じ形 (どの描き方でも見分けられない)</translation>
    </message>
    <message>
        <source>The folder&apos;s report could not be changed with the fix: </source>
        <translation>フォルダーのレポートを修正に合わせて変更できませんでした: </translation>
    </message>
    <message>
        <source>Remove the fix of %1? The glyph drawn by hand is taken out of %2, and the cell takes back the glyph the run drew (where the folder&apos;s report keeps it; else the next run draws the cell from the font).</source>
        <translation>%1 の修正を取り除きますか? 手で描いたグリフを %2 から取り除き、セルは作成で描かれたグリフに戻ります(フォルダーのレポートにそのグリフがある場合。ない場合は次の作成でフォントから描かれます)。</translation>
    </message>
</context>
<context>
    <name>FontDialogWindow</name>
    <message>
        <source>Embedded bitma&amp;ps</source>
        <translation>埋め込みビットマップ(&amp;P)</translation>
    </message>
    <message>
        <source>Ticked, an outline font&apos;s embedded bitmaps of the size draw the glyphs they have and the outlines the rest; unticked, every glyph is drawn from the outlines</source>
        <translation>オンでは、アウトラインフォントに埋め込まれたその大きさのビットマップがあるグリフはそれで、残りはアウトラインで描きます。オフでは、すべてのグリフをアウトラインで描きます</translation>
    </message>
    <message>
        <source>The font dialog chose &quot;%1&quot;, which is no installed font: %2 is kept</source>
        <translation>フォントダイアログが選んだ「%1」はインストールされたフォントではないので、%2 のままです</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>黒</translation>
    </message>
    <message>
        <source>Maroon</source>
        <translation>栗色</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>緑</translation>
    </message>
    <message>
        <source>Olive</source>
        <translation>オリーブ</translation>
    </message>
    <message>
        <source>Navy</source>
        <translation>濃紺</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>紫</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>青緑</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>灰色</translation>
    </message>
    <message>
        <source>Silver</source>
        <translation>銀色</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>赤</translation>
    </message>
    <message>
        <source>Lime</source>
        <translation>ライム</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>黄</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>青</translation>
    </message>
    <message>
        <source>Fuchsia</source>
        <translation>赤紫</translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation>水色</translation>
    </message>
    <message>
        <source>White</source>
        <translation>白</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>フォント</translation>
    </message>
    <message>
        <source>For &amp;every glyph</source>
        <translation>全グリフに保つ(&amp;E)</translation>
    </message>
    <message>
        <source>Unticked, a glyph whose hinting loses a stroke is drawn again with the auto-hinter, or without hinting</source>
        <translation>切ると、ヒンティングで画が消えたグリフは自動ヒンティング、またはヒンティングなしで描き直します</translation>
    </message>
    <message>
        <source>Em box: the font&apos;s em square is centred down the cell and its height is what the size check measures (a 16-pixel em fills the cell)</source>
        <translation>em ボックス: フォントの em の正方形をセルの縦の中央に置き、em の高さで大きさを確かめます (16 px の em がセルを満たします)</translation>
    </message>
    <message>
        <source>(%1 is no longer used: the family %2 was chosen)</source>
        <translation>(%1 は使いません: ファミリー %2 を選びました)</translation>
    </message>
    <message>
        <source>&amp;Add family</source>
        <translation>ファミリーを追加(&amp;A)</translation>
    </message>
    <message>
        <source>Add fi&amp;le...</source>
        <translation>ファイルを追加(&amp;L)...</translation>
    </message>
    <message>
        <source>Re&amp;move</source>
        <translation>削除(&amp;M)</translation>
    </message>
    <message>
        <source>&amp;Up</source>
        <translation>上へ(&amp;U)</translation>
    </message>
    <message>
        <source>Do&amp;wn</source>
        <translation>下へ(&amp;W)</translation>
    </message>
    <message>
        <source>Fallback font</source>
        <translation>代替フォント</translation>
    </message>
    <message>
        <source>Family to add:</source>
        <translation>追加するファミリー:</translation>
    </message>
    <message>
        <source>&amp;Add...</source>
        <translation>追加(&amp;A)...</translation>
    </message>
    <message>
        <source>&amp;Edit...</source>
        <translation>編集(&amp;E)...</translation>
    </message>
    <message>
        <source>&amp;Colour:</source>
        <translation>色(&amp;C):</translation>
    </message>
    <message>
        <source>&amp;Hinting:</source>
        <translation>ヒンティング(&amp;H):</translation>
    </message>
    <message>
        <source>&amp;Layout:</source>
        <translation>配置(&amp;L):</translation>
    </message>
    <message>
        <source>Fallback fonts (for characters the font lacks, in order):</source>
        <translation>代替フォント (フォントにない文字に使う順):</translation>
    </message>
    <message>
        <source>Ranges (characters drawn from other fonts; a later one wins):</source>
        <translation>範囲 (別のフォントから描く文字。後のものが優先):</translation>
    </message>
    <message>
        <source>Font file</source>
        <translation>フォントファイル</translation>
    </message>
    <message>
        <source>Fonts</source>
        <translation>フォント</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>すべてのファイル</translation>
    </message>
    <message>
        <source>None of the fonts in this file can be read:</source>
        <translation>このファイルのフォントはどれも読めません:</translation>
    </message>
    <message>
        <source>This file holds several fonts:</source>
        <translation>このファイルには複数のフォントがあります:</translation>
    </message>
    <message>
        <source>(fixed-width)</source>
        <translation>(固定幅)</translation>
    </message>
    <message>
        <source>(proportional)</source>
        <translation>(プロポーショナル)</translation>
    </message>
    <message>
        <source>%1 is fixed-width.</source>
        <translation>%1 は固定幅です。</translation>
    </message>
    <message>
        <source>%1 is proportional: each glyph is centred in the cell by its own width.</source>
        <translation>%1 はプロポーショナルです。グリフはそれぞれの幅でセルの中央に置かれます。</translation>
    </message>
    <message>
        <source>(bitmap: %1 px)</source>
        <translation>(ビットマップ: %1 px)</translation>
    </message>
    <message>
        <source>&amp;Drawing</source>
        <translation>描き方(&amp;D)</translation>
    </message>
    <message>
        <source>Fall&amp;back fonts</source>
        <translation>代替フォント(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Ranges</source>
        <translation>範囲(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>OK(&amp;O)</translation>
    </message>
    <message>
        <source>Fi&amp;le...</source>
        <translation>ファイル(&amp;L)...</translation>
    </message>
    <message>
        <source>Fo&amp;nt</source>
        <translation>フォント(&amp;N)</translation>
    </message>
</context>
<context>
    <name>GlyphEditor</name>
    <message>
        <source>Fix: </source>
        <translation>修正: </translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>元に戻す</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>やり直す</translation>
    </message>
    <message>
        <source>The glyph&apos;s pixels: arrows move, Space sets or clears</source>
        <translation>グリフのピクセル: 矢印キーで動き、スペースで付けたり消したりします</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <source>Click a pixel to set or clear it; drag to paint; or move with the arrows and press Space</source>
        <translation>ピクセルをクリックすると付けたり消したりします。ドラッグで塗れます。矢印キーで動いてスペースを押しても同じです</translation>
    </message>
    <message>
        <source>This glyph is changed and not saved. Discard the changes?</source>
        <translation>このグリフは変更されていて保存されていません。変更を破棄しますか?</translation>
    </message>
</context>
<context>
    <name>Glyphsmith</name>
    <message>
        <source>The font&apos;s own</source>
        <translation>フォント自身</translation>
    </message>
    <message>
        <source>Auto (FreeType)</source>
        <translation>自動 (FreeType)</translation>
    </message>
    <message>
        <source>None</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>Line (ascent + descent)</source>
        <translation>行 (アセント + ディセント)</translation>
    </message>
    <message>
        <source>Em box</source>
        <translation>em ボックス</translation>
    </message>
    <message>
        <source>As the font</source>
        <translation>フォントと同じ</translation>
    </message>
    <message>
        <source>%1: no such font file</source>
        <translation>%1: フォントファイルがありません</translation>
    </message>
    <message>
        <source>%1: a folder, not a font file</source>
        <translation>%1: フォルダーです。フォントファイルではありません</translation>
    </message>
    <message>
        <source>%1: not a regular file, so not read as a font (%2)</source>
        <translation>%1: 通常のファイルではないので、フォントとして読みません (%2)</translation>
    </message>
    <message>
        <source>%1: too large for a font file (%2 bytes)</source>
        <translation>%1: フォントファイルとしては大きすぎます (%2 バイト)</translation>
    </message>
    <message>
        <source>%1: cannot be read (%2)</source>
        <translation>%1: 読めません (%2)</translation>
    </message>
    <message>
        <source>%1: not a font file</source>
        <translation>%1: フォントファイルではありません</translation>
    </message>
    <message>
        <source>%1: no face of that number (%2; faces are counted from 0)</source>
        <translation>%1: その番号のフェースはありません (%2。番号は 0 から数えます)</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a face number (the N of FILE:N is a whole number counted from 0)</source>
        <translation>%1: &quot;%2&quot; はフェースの番号ではありません (FILE:N の N は 0 から数えた整数です)</translation>
    </message>
    <message>
        <source>%1: face number %2 is too large (a font file holds at most 65536 faces, counted from 0)</source>
        <translation>%1: フェース番号 %2 は大きすぎます (フォントファイルのフェースは多くて 65536 個で、0 から数えます)</translation>
    </message>
    <message>
        <source>%1: the font cannot be opened (%2)</source>
        <translation>%1: フォントを開けません (%2)</translation>
    </message>
    <message>
        <source>%1: the encoding &quot;%2&quot; cannot be read (what can: Unicode fonts, and bitmap fonts in JIS X 0208, 0201, 0213 and 0212, GB 2312, GBK, GB 18030, Big5, KS X 1001, CNS 11643, ISO 8859, KOI8 and CP1250 to CP1258)</source>
        <translation>%1: エンコーディング &quot;%2&quot; は読めません (読めるのは Unicode のフォントと、JIS X 0208・0201・0213・0212、GB 2312、GBK、GB 18030、Big5、KS X 1001、CNS 11643、ISO 8859、KOI8、CP1250〜CP1258 のビットマップフォントです)</translation>
    </message>
    <message>
        <source>%1: no character map, so no character can be found</source>
        <translation>%1: 文字の対応表がないので、文字を探せません</translation>
    </message>
    <message>
        <source>no font family named &quot;%1&quot; is installed (nearest: %2)</source>
        <translation>フォントファミリー &quot;%1&quot; はインストールされていません (近いもの: %2)</translation>
    </message>
</context>
<context>
    <name>GuideWindow</name>
    <message>
        <source>Glyphsmith guide</source>
        <translation>Glyphsmith ガイド</translation>
    </message>
</context>
<context>
    <name>PreviewZoom</name>
    <message>
        <source>&amp;Sample text:</source>
        <translation>見本の文字(&amp;S):</translation>
    </message>
    <message>
        <source>Preview, closer</source>
        <translation>プレビューの拡大</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>拡大率</translation>
    </message>
    <message>
        <source>The preview&apos;s cells, closer</source>
        <translation>プレビューのセルの拡大</translation>
    </message>
    <message>
        <source>Zoom:</source>
        <translation>拡大:</translation>
    </message>
    <message>
        <source>Marks under each cell: drawn by a fallback face (orange), moved to be whole (blue), drawn smaller to be whole (green), cut at the cell&apos;s edge (red), kept apart from a look-alike (purple), composed from its letter and marks (teal), alike with a look-alike no rendering tells apart (black)</source>
        <translation>各セルの下の印: 代替フォントで描いた (橙)、欠けないように動かした (青)、欠けないように小さく描いた (緑)、セルの端で切れた (赤)、似た字と区別して描いた (紫)、字と符号から組み立てた (青緑)、どの描き方でも似た字と見分けられない (黒)</translation>
    </message>
</context>
<context>
    <name>QuitKeys</name>
    <message>
        <source>This glyph is changed and not saved. Quit without saving it?</source>
        <translation>このグリフは変更されていて、保存されていません。保存せずに終了しますか?</translation>
    </message>
</context>
<context>
    <name>RangeEditor</name>
    <message>
        <source>Range</source>
        <translation>範囲</translation>
    </message>
    <message>
        <source>Family name or file</source>
        <translation>ファミリー名またはファイル</translation>
    </message>
    <message>
        <source>File...</source>
        <translation>ファイル...</translation>
    </message>
    <message>
        <source>Font file</source>
        <translation>フォントファイル</translation>
    </message>
    <message>
        <source>As the font</source>
        <translation>フォントと同じ</translation>
    </message>
    <message>
        <source>Centre by ink</source>
        <translation>インクで中央に置く</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>右へ</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>下へ</translation>
    </message>
    <message>
        <source>Characters:</source>
        <translation>文字:</translation>
    </message>
    <message>
        <source>Font:</source>
        <translation>フォント:</translation>
    </message>
    <message>
        <source>Size (em):</source>
        <translation>大きさ (em):</translation>
    </message>
    <message>
        <source>Layout:</source>
        <translation>配置:</translation>
    </message>
    <message>
        <source>Hinting:</source>
        <translation>ヒンティング:</translation>
    </message>
    <message>
        <source>Offset:</source>
        <translation>ずらす:</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>with their accent drawn closer to be whole: </source>
        <translation>は欠けないようにアクセントを近づけて描画: </translation>
    </message>
    <message>
        <source>left in the em box as full-width: </source>
        <translation>全角として em ボックスのまま: </translation>
    </message>
    <message>
        <source>kept apart from a look-alike</source>
        <translation>似た字と区別して描画</translation>
    </message>
    <message>
        <source>em layout: </source>
        <translation>em ボックスの配置: </translation>
    </message>
    <message>
        <source>glyphs</source>
        <translation>グリフ</translation>
    </message>
    <message>
        <source>too large for the cell at any em: drawn by the em box, cut where they cross its edge</source>
        <translation>どの em でもセルに収まらないので、em ボックスで描き、端で切れます</translation>
    </message>
    <message>
        <source>at em %1 px, baseline on row %2</source>
        <translation>em %1 px、ベースラインは %2 行目</translation>
    </message>
    <message>
        <source>the em box&apos;s: </source>
        <translation>em ボックスでは: </translation>
    </message>
    <message>
        <source>moved on its own to be whole: </source>
        <translation>は欠けないように個別に移動: </translation>
    </message>
    <message>
        <source>moved on their own to be whole: </source>
        <translation>は欠けないように個別に移動: </translation>
    </message>
    <message>
        <source>other Latin, Greek, Cyrillic and punctuation</source>
        <translation>その他のラテン文字・ギリシャ文字・キリル文字・句読点</translation>
    </message>
    <message>
        <source>bitmap strike</source>
        <translation>ビットマップ</translation>
    </message>
    <message>
        <source>from font</source>
        <translation>フォントから</translation>
    </message>
    <message>
        <source>from fallback</source>
        <translation>代替フォントから</translation>
    </message>
    <message>
        <source>blank</source>
        <translation>空白</translation>
    </message>
    <message>
        <source>clipped</source>
        <translation>切れた</translation>
    </message>
    <message>
        <source>lost strokes</source>
        <translation>線の欠け</translation>
    </message>
    <message>
        <source>repaired</source>
        <translation>修復</translation>
    </message>
    <message>
        <source>moved to be whole</source>
        <translation>欠けないように移動</translation>
    </message>
    <message>
        <source>drawn smaller to be whole</source>
        <translation>欠けないように縮小</translation>
    </message>
    <message>
        <source>empty in the font, drawn from fallback</source>
        <translation>フォントでは空で代替フォントから</translation>
    </message>
    <message>
        <source>empty in the font, left blank</source>
        <translation>フォントでは空で空白のまま</translation>
    </message>
    <message>
        <source>not rendered</source>
        <translation>描けなかった</translation>
    </message>
    <message>
        <source>fixed by hand</source>
        <translation>手で修正</translation>
    </message>
    <message>
        <source>fallback faces: </source>
        <translation>代替フォント: </translation>
    </message>
    <message>
        <source>range </source>
        <translation>範囲 </translation>
    </message>
    <message>
        <source>&amp;Guide</source>
        <translation>ガイド(&amp;G)</translation>
    </message>
    <message>
        <source>Choose the font (Alt+N, Ctrl+O)</source>
        <translation>フォントを選びます (Alt+N、Ctrl+O)</translation>
    </message>
    <message>
        <source>The guide is not installed.</source>
        <translation>ガイドがインストールされていません。</translation>
    </message>
    <message>
        <source>Asks for a folder to write into</source>
        <translation>書き込むフォルダーを尋ねます</translation>
    </message>
    <message>
        <source>No folder chosen</source>
        <translation>フォルダー未選択</translation>
    </message>
    <message>
        <source>Into: %1</source>
        <translation>出力先: %1</translation>
    </message>
    <message>
        <source>Ctrl+S asks for a folder; Ctrl+Shift+O chooses one</source>
        <translation>Ctrl+S でフォルダーを尋ねます。Ctrl+Shift+O で選べます</translation>
    </message>
    <message>
        <source>Cut glyphs could not be measured</source>
        <translation>切れるグリフを測れませんでした</translation>
    </message>
    <message>
        <source>Cut: %1</source>
        <translation>切れる: %1</translation>
    </message>
    <message>
        <source>The line layout cuts %1 of the font&apos;s own ASCII glyphs (%2).</source>
        <translation>行の配置ではフォント自身の ASCII のグリフ %1 個が切れます (%2)。</translation>
    </message>
    <message>
        <source>The em box layout draws them whole.</source>
        <translation>em ボックスの配置なら欠けずに描けます。</translation>
    </message>
    <message>
        <source>Show the banks just made</source>
        <translation>作成したバンクを見る</translation>
    </message>
    <message>
        <source>Other sizes could not be measured: </source>
        <translation>ほかの大きさを測れませんでした: </translation>
    </message>
    <message>
        <source>No size fits</source>
        <translation>どの大きさも収まりません</translation>
    </message>
    <message>
        <source>This font is drawn only at %1 px, and no size of it fits the cell. </source>
        <translation>このフォントは %1 px でしか描けず、どの大きさもセルに収まりません。</translation>
    </message>
    <message>
        <source>No bitmap font of its set (%1) drawn at 10 to 16 px is installed</source>
        <translation>同じ文字集合 (%1) で 10〜16 px のビットマップフォントは入っていません</translation>
    </message>
    <message>
        <source>Fonts of its set (%1) that fit: </source>
        <translation>同じ文字集合 (%1) で収まるフォント: </translation>
    </message>
    <message>
        <source>Largest size that fits: </source>
        <translation>収まる最大の大きさ: </translation>
    </message>
    <message>
        <source>Smallest size that fits: </source>
        <translation>収まる最小の大きさ: </translation>
    </message>
    <message>
        <source>, or </source>
        <translation>、または </translation>
    </message>
    <message>
        <source>Off the grid (dots drawn unevenly): </source>
        <translation>格子から外れた大きさ (ドットが不揃いに描かれます) の</translation>
    </message>
    <message>
        <source> with the em box layout</source>
        <translation> em ボックスの配置で</translation>
    </message>
    <message>
        <source> with the line layout</source>
        <translation> 行の配置で</translation>
    </message>
    <message>
        <source>This font is drawn on a grid of %1 dots an em. </source>
        <translation>このフォントは 1 em %1 ドットの格子で描かれています。</translation>
    </message>
    <message>
        <source>No whole multiple of it fits the cell.</source>
        <translation>格子の整数倍ではどの大きさも収まりません。</translation>
    </message>
    <message>
        <source>Whole multiples of it that fit: </source>
        <translation>格子の整数倍で収まる大きさ: </translation>
    </message>
    <message>
        <source>, </source>
        <translation>、</translation>
    </message>
    <message>
        <source>At em %1 px, %2 times the grid, its dots are drawn unevenly. </source>
        <translation>em %1 px は格子の %2 倍で、ドットが不揃いに描かれます。</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>メモリが足りません</translation>
    </message>
    <message>
        <source>Writes into: </source>
        <translation>書き込み先: </translation>
    </message>
    <message>
        <source>Folder to write the banks into</source>
        <translation>バンクを書き込むフォルダー</translation>
    </message>
    <message>
        <source>The choices kept from last time could not be read; the window starts without them.

</source>
        <translation>前回の設定を読めませんでした。初期の設定で始めます。

</translation>
    </message>
    <message>
        <source>The choices could not be kept: </source>
        <translation>設定を保存できませんでした: </translation>
    </message>
    <message>
        <source>The settings file that could not be read is kept aside, and the new choices saved. The old file: </source>
        <translation>読めなかった設定ファイルを残してから、新しい設定を保存しました: </translation>
    </message>
    <message>
        <source>Folder of banks</source>
        <translation>バンクのフォルダー</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>メモリが足りません</translation>
    </message>
    <message>
        <source>not written: the run stopped</source>
        <translation>作成を中止しました</translation>
    </message>
    <message>
        <source>Folder: </source>
        <translation>フォルダー: </translation>
    </message>
    <message>
        <source>Fallback faces that could not be opened were passed over:</source>
        <translation>開けなかった代替フォントを飛ばしました:</translation>
    </message>
    <message>
        <source>&amp;Font…</source>
        <translation>フォント(&amp;F)…</translation>
    </message>
    <message>
        <source>&amp;Make the banks</source>
        <translation>バンクを作成(&amp;M)</translation>
    </message>
    <message>
        <source>Show the &amp;banks just made</source>
        <translation>作成したバンクを表示(&amp;B)</translation>
    </message>
    <message>
        <source>Show the banks of a &amp;folder…</source>
        <translation>フォルダーのバンクを表示(&amp;F)…</translation>
    </message>
    <message>
        <source>&amp;Output folder…</source>
        <translation>出力フォルダー(&amp;O)…</translation>
    </message>
    <message>
        <source>&amp;What the last run made…</source>
        <translation>前回の作成結果(&amp;W)…</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>終了(&amp;Q)</translation>
    </message>
    <message>
        <source>&amp;About Glyphsmith</source>
        <translation>Glyphsmith について(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>ファイル(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Banks</source>
        <translation>バンク(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <source>About Glyphsmith</source>
        <translation>Glyphsmith について</translation>
    </message>
    <message>
        <source>Glyphsmith for Corvane %1

Turns a font into the five 16x16 font bank files of the Corvane target.
FreeType %2</source>
        <translation>Glyphsmith for Corvane %1

フォントから Corvane 用の 16x16 フォントバンク 5 つを作ります。
FreeType %2</translation>
    </message>
    <message>
        <source>Preview of the font as the banks get it</source>
        <translation>バンクに入るとおりのフォントのプレビュー</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>プレビュー</translation>
    </message>
    <message>
        <source>Banks made</source>
        <translation>作成したバンク</translation>
    </message>
    <message>
        <source>Made: %1</source>
        <translation>作成済み: %1</translation>
    </message>
    <message>
        <source>Not made</source>
        <translation>作成できませんでした</translation>
    </message>
    <message>
        <source>&amp;Look closer at the preview…</source>
        <translation>プレビューを拡大(&amp;L)…</translation>
    </message>
    <message>
        <source>A folder whose name holds a control character cannot be kept; choose another:</source>
        <translation>名前に制御文字を含むフォルダーは保存できません。別のフォルダーを選んでください:</translation>
    </message>
    <message>
        <source> (Alt+M, Ctrl+S)</source>
        <translation> (Alt+M、Ctrl+S)</translation>
    </message>
    <message>
        <source>About &amp;Qt</source>
        <translation>Qt について(&amp;Q)</translation>
    </message>
    <message>
        <source>Free software under the MIT licence: anyone may use, copy, change and pass it on, keeping its copyright notice. It comes with no warranty.</source>
        <translation>MIT ライセンスのフリーソフトウェアです。著作権表示を残せば、誰でも使い、複製し、変更し、配布できます。保証はありません。</translation>
    </message>
    <message>
        <source>Cancelling…</source>
        <translation>中止しています…</translation>
    </message>
    <message>
        <source>The run stops before its next bank; the banks in the folder stay as they were.</source>
        <translation>次のバンクの前に実行を止めます。フォルダーのバンクは元のままです。</translation>
    </message>
    <message>
        <source>Making the banks…</source>
        <translation>バンクを作成中…</translation>
    </message>
    <message>
        <source>Esc cancels the run</source>
        <translation>Esc で中止します</translation>
    </message>
    <message>
        <source>Cancelled: the banks in the folder are as they were before the run.</source>
        <translation>中止しました。フォルダーのバンクは実行前のままです。</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>中止しました</translation>
    </message>
    <message>
        <source>&amp;Cancel the run</source>
        <translation>実行を中止(&amp;C)</translation>
    </message>
    <message>
        <source>Stops the run (Esc); the banks in the folder stay as they were</source>
        <translation>実行を止めます (Esc)。フォルダーのバンクは元のままです</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>中止</translation>
    </message>
    <message>
        <source>The banks are being made. Stop the run and quit? The banks in the folder stay as they were.</source>
        <translation>バンクを作成中です。実行を止めて終了しますか? フォルダーのバンクは元のままです。</translation>
    </message>
    <message>
        <source>%1 at %2pt is too large for the 16-dot cell: its text height is %3 px, and at most %4 px fit.</source>
        <translation>%1 (%2pt) は 16 ドットのセルには大きすぎます。文字の高さは %3 px で、%4 px までしか入りません。</translation>
    </message>
    <message>
        <source>The folder is no longer there: </source>
        <translation>フォルダーがもうありません: </translation>
    </message>
    <message>
        <source>&amp;Recent fonts</source>
        <translation>最近のフォント(&amp;R)</translation>
    </message>
    <message>
        <source>Recent output fol&amp;ders</source>
        <translation>最近の出力フォルダー(&amp;D)</translation>
    </message>
    <message>
        <source>accented letters composed from their letter and marks</source>
        <translation>字と符号から組み立てたアクセント付き文字</translation>
    </message>
    <message>
        <source>alike with a look-alike no rendering tells apart</source>
        <translation>どの描き方でも似た字と見分けられない</translation>
    </message>
    <message>
        <source>Window places and recent lists start afresh</source>
        <translation>ウィンドウの位置と最近使った一覧を初めからにしました</translation>
    </message>
    <message>
        <source>Choose a font first (Ctrl+O)</source>
        <translation>先にフォントを選んでください (Ctrl+O)</translation>
    </message>
    <message>
        <source>The font chosen cannot be made into banks: beside the preview is why</source>
        <translation>選んだフォントではバンクを作れません。理由はプレビューの横にあります</translation>
    </message>
    <message>
        <source>Choose a font (フォント選択, Ctrl+O) to see its glyphs here as the banks get them</source>
        <translation>フォントを選ぶと (フォント選択、Ctrl+O)、バンクに入るとおりのグリフがここに表示されます</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Usage: glyphsmith [Qt options] [FONTFILE | DIR]
Glyphsmith for Corvane: the window that turns a font into the five 16x16
font bank files of the Corvane target.

Choose a font with &quot;フォント選択&quot;; &quot;ファイル作成&quot; writes the banks into
the output folder (File &gt; Output folder; the first run asks for one).
glyphsmith-cli does the same without a window.

glyphsmith FONTFILE opens the window with that font file chosen, as
dropping it on the window does.

glyphsmith DIR opens the bank browser on the five banks in DIR: every
cell, tinted by the face that drew it, with the facts of DIR/report.tsv
(glyphsmith-cli make --report DIR/report.tsv) when it describes these
banks.

Options:
  --report FILE  with DIR: read the facts from FILE instead
  --help         show this text and exit
  --version      show the version and exit

Qt&apos;s own options (-platform NAME, -style NAME, -reverse, ...) are taken too.

Exit status: 0 when the window or the browser is closed; 2 for an argument
it does not take, or a DIR whose banks cannot be read.
</source>
        <translation>使い方: glyphsmith [Qt のオプション] [フォントファイル | フォルダー]
Glyphsmith for Corvane: フォントを Corvane 用の 16x16 のフォントバンク
ファイル 5 つにするウィンドウです。

「フォント選択」でフォントを選び、「ファイル作成」で出力フォルダーに
バンクを書きます (ファイル &gt; 出力フォルダー。最初の作成ではフォルダーを尋ねます)。
glyphsmith-cli はウィンドウなしで同じことをします。

glyphsmith フォントファイル: そのフォントファイルを選んだ状態でウィンドウを開きます
(ウィンドウにファイルをドロップしたときと同じです)。

glyphsmith フォルダー: フォルダーにある 5 つのバンクをバンクブラウザーで開きます。
すべてのセルを描いたフェイスの色で示し、フォルダー/report.tsv がこれらの
バンクのものならその情報を添えます (glyphsmith-cli make --report フォルダー/report.tsv)。

オプション:
  --report FILE  フォルダーと共に: 情報を FILE から読みます
  --help         この説明を表示して終了します
  --version      バージョンを表示して終了します

Qt 自身のオプション (-platform NAME、-style NAME、-reverse など) も使えます。

終了ステータス: ウィンドウまたはブラウザーを閉じたとき 0。使えない引数、
またはバンクを読めないフォルダーでは 2。
</translation>
    </message>
    <message>
        <source>facts of DIR&apos;s banks</source>
        <translation>フォルダーのバンクの情報</translation>
    </message>
    <message>
        <source>a font file to choose, or a folder of banks</source>
        <translation>選ぶフォントファイル、またはバンクのフォルダー</translation>
    </message>
    <message>
        <source>%1 (see --help)</source>
        <translation>%1 (--help を参照)</translation>
    </message>
    <message>
        <source>unexpected argument: %1 (see --help)</source>
        <translation>使えない引数です: %1 (--help を参照)</translation>
    </message>
    <message>
        <source>--report goes with a folder of banks (see --help)</source>
        <translation>--report はバンクのフォルダーと共に使います (--help を参照)</translation>
    </message>
</context>
<context>
    <name>window_state</name>
    <message>
        <source>Window places not kept: %1</source>
        <translation>ウィンドウの位置を保存できませんでした: %1</translation>
    </message>
</context>
</TS>
