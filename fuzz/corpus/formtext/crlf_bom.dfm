inherited Form1: TForm1
  Tag = -$7F
  inline Frame1: TFrame1
  end
end
