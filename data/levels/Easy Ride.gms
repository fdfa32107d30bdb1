<?xml version="1.0" encoding="UTF-8"?>
<game>
  <level src="gentle-01.xml" theme="default"/>
  <level src="gentle-02.xml" theme="default"/>
  <level src="gentle-03.xml" theme="frost"/>
  <level src="gentle-04.xml" theme="frost"/>
  <level src="gentle-05.xml" theme="default"/>
  <level src="gentle-06.xml" theme="frost"/>
  <level src="gentle-07.xml" theme="default"/>
</game>
