object Form1: TForm1
  Left = 265
  Caption = 'abc'#1585#1602'def'
  Font.Style = [fsBold]
  Scaled = False
end
