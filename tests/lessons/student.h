/*
 * Declares Student, whose constructor and destructor each print one line.
 */
#pragma once
#include <iostream>
using namespace std;

// 学生类：构造和析构时各输出一行
class Student
{
public:
	Student()
	{
		cout << "Student的构造函数调用" << endl;
	}

	~Student()
	{
		cout << "Student的析构函数调用" << endl;
	}
};
